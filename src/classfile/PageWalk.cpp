#include "classfile/PageWalk.h"

#include <algorithm>
#include <cstring>

#include "attributes/LayoutWalk.h"
#include "classfile/ClassLayouts.h"
#include "io/ClassInput.h"
#include "io/CodeSink.h"
#include "io/Failure.h"

using namespace layout_walk;

void KeptBytes::reserve(std::size_t total)
{
    if (total <= capacity_ || !arena_)
        return;
    std::uint8_t* room = arena_->allocateBytes(total);
    if (size_ != 0)
        std::memcpy(room, data_, size_);
    data_ = room;
    capacity_ = total;
}

void KeptBytes::grow(std::size_t least)
{
    if (!arena_)
        throw FailureMessage{"internal error - a description holds more than the room kept for its fields"};
    reserve(std::max(2 * capacity_, least));
}

namespace {
// Reading: each value from the input, kept as it is taken; room for the
// records of a table as the input is known to hold them.
class PageReader {
public:
    PageReader(ClassInput& in, KeptBytes& into, AttributeArray* attributes, const ConstantPoolArray* pool,
               ModelArena& arena)
        : in_(in), into_(into), attributes_(attributes), pool_(pool), arena_(arena)
    {
    }

    std::uint32_t take(std::uint8_t width)
    {
        const std::uint32_t value = width == 2 ? in_.readU2() : width == 1 ? in_.readU1() : in_.readU4();
        into_.append(value, width);
        return value;
    }
    void field(const Part&, std::uint32_t) {}
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    NoScope nest() { return {}; }
    void records(const Layout& record, std::uint32_t count)
    {
        const std::size_t bytes = std::max<std::size_t>(layouts::fixedBytes(record.parts), 1);
        into_.reserve(into_.size() + in_.countThatFits(count, bytes) * bytes);
    }
    void unknownTag(const Part&, std::uint32_t) {}
    void tooDeep() {}

    void attributes(const Part&, std::uint32_t count)
    {
        if (!attributes_)
            throw FailureMessage{"internal error - a description that holds attributes is read with no room for them"};
        readAttributes(in_, static_cast<std::uint16_t>(count), *attributes_, pool_, arena_);
    }

private:
    ClassInput& in_;
    KeptBytes& into_;
    AttributeArray* attributes_;
    const ConstantPoolArray* pool_;
    ModelArena& arena_;
};

// Writing back: the kept bytes as they were read, in runs, and the
// attributes where the description has them.
class PageWriter : public KeptBody {
public:
    PageWriter(CodeSink& sink, const PageValues& values) : KeptBody(values.bytes), sink_(sink), runStart_(values.bytes), values_(values)
    {
    }

    void field(const Part&, std::uint32_t) {}
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    NoScope nest() { return {}; }
    void attributes(const Part&, std::uint32_t)
    {
        flush();
        dumpAttributes(sink_, *values_.attributes);
    }
    void flush()
    {
        sink_.writeBytes(runStart_, static_cast<std::size_t>(at_ - runStart_));
        runStart_ = at_;
    }

private:
    CodeSink& sink_;
    const std::uint8_t* runStart_;
    const PageValues& values_;
};
}  // namespace

void readPage(ClassInput& in, const Layout& layout, KeptBytes& into, AttributeArray* attributes,
              const ConstantPoolArray* pool, ModelArena& arena)
{
    PageReader reader(in, into, attributes, pool, arena);
    Walk<PageReader>(reader).layout(layout, 0, 0, nullptr);
}

void writePage(CodeSink& sink, const Layout& layout, const PageValues& values)
{
    PageWriter writer(sink, values);
    Walk<PageWriter>(writer).layout(layout, 0, 0, nullptr);
    writer.flush();
}
