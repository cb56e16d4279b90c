#include "classfile/PageWalk.h"

#include <algorithm>
#include <cstring>

#include "attributes/LayoutWalk.h"
#include "classfile/ClassLayouts.h"
#include "classfile/PoolWalk.h"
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
// records of a table as the input is known to hold them; the pool's entries
// after its count.
class PageReader : public SilentParts {
public:
    PageReader(ClassInput& in, KeptBytes& into, const PageRoom& room, ModelArena& arena)
        : in_(in), into_(&into), attributes_(room.attributes), room_(room), arena_(arena)
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        if (part.page == PageForm::Pool) [[unlikely]]
            readPool(value);
    }
    // The records of the table whose count this is go into the model's.
    void count(const Part& part, std::uint32_t) { members_ = room_.members(part); }

    // A member record's values go into the record, stored in its slot
    // before it is read.
    class RecordRoom {
    public:
        RecordRoom(PageReader& reader, MemberInfo* member)
            : reader_(reader), into_(reader.into_), attributes_(reader.attributes_),
              room_(member ? std::span<std::uint8_t>(member->fixed) : std::span<std::uint8_t>())
        {
            if (!member)
                return;
            reader.into_ = &room_;
            reader.attributes_ = &member->attributes;
        }
        ~RecordRoom()
        {
            reader_.into_ = into_;
            reader_.attributes_ = attributes_;
        }
        RecordRoom(const RecordRoom&) = delete;
        RecordRoom& operator=(const RecordRoom&) = delete;

    private:
        PageReader& reader_;
        KeptBytes* into_;
        AttributeArray* attributes_;
        KeptBytes room_;
    };
    RecordRoom record(const Part&, std::uint32_t)
    {
        if (!members_)
            return RecordRoom(*this, nullptr);
        members_->push_back(arena_, MemberInfo{});
        members_->back().offset = in_.bytesRead();
        return RecordRoom(*this, &members_->back());
    }

    std::uint32_t take(std::uint8_t width)
    {
        const std::uint32_t value = width == 2 ? in_.readU2() : width == 1 ? in_.readU1() : in_.readU4();
        into_->append(value, width);
        return value;
    }
    // Room for as many records as the input is known to hold: a member
    // record takes at least its fixed bytes.
    void records(const Layout& record, std::uint32_t count)
    {
        const std::size_t bytes = std::max<std::size_t>(layouts::fixedBytes(record.parts), 1);
        if (members_) {
            members_->clear();
            members_->reserve(arena_, in_.countThatFits(count, bytes));
            return;
        }
        into_->reserve(into_->size() + in_.countThatFits(count, bytes) * bytes);
    }
    void unknownTag(const Part&, std::uint32_t) {}
    void tooDeep() {}
    // The class page holds no runs of bytes.
    std::uint32_t rest() const { return 0; }
    [[noreturn]] void bytes(const Part&, std::uint32_t)
    {
        throw FailureMessage{"internal error - a run of bytes in the class page"};
    }

    void attributes(const Part&, std::uint32_t count)
    {
        if (!attributes_)
            throw FailureMessage{"internal error - a description that holds attributes is read with no room for them"};
        readAttributes(in_, static_cast<std::uint16_t>(count), *attributes_, room_.pool, arena_);
    }

private:
    // Slot 0 is made even when the count is 0, for the lookups to find.
    void readPool(std::uint32_t slots)
    {
        if (!room_.pool)
            throw FailureMessage{"internal error - a description that holds the pool is read with no room for it"};
        room_.pool->startRead(in_, slots > 0 ? slots : 1);
        pool_walk::readPool(in_, *room_.pool, slots, arena_);
    }

    ClassInput& in_;
    KeptBytes* into_;
    AttributeArray* attributes_;
    ArenaArray<MemberInfo>* members_ = nullptr;
    const PageRoom& room_;
    ModelArena& arena_;
};

// Writing back: the kept bytes as they were read, in runs, the pool's
// entries after its count and the attributes where the description has them.
class PageWriter : public KeptBody, public SilentParts {
public:
    PageWriter(CodeSink& sink, const PageValues& values)
        : KeptBody(values.bytes), sink_(sink), runStart_(values.bytes), attributes_(values.model.attributes),
          model_(values.model)
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        if (part.page == PageForm::Pool) [[unlikely]]
            writePool(value);
    }

    // A member record's walk writes back that record's values.
    class RecordValues {
    public:
        RecordValues(PageWriter& writer, const MemberInfo* member)
            : writer_(member ? &writer : nullptr), at_(writer.at_), attributes_(writer.attributes_)
        {
            if (!member)
                return;
            writer.flush();
            writer.at_ = writer.runStart_ = member->fixed.data();
            writer.attributes_ = &member->attributes;
        }
        ~RecordValues()
        {
            if (!writer_)
                return;
            writer_->flush();
            writer_->at_ = writer_->runStart_ = at_;
            writer_->attributes_ = attributes_;
        }
        RecordValues(const RecordValues&) = delete;
        RecordValues& operator=(const RecordValues&) = delete;

    private:
        PageWriter* writer_;   // null: the record is not a member record
        const std::uint8_t* at_;
        const AttributeArray* attributes_;
    };
    RecordValues record(const Part& table, std::uint32_t index)
    {
        const ArenaArray<MemberInfo>* members = model_.members(table);
        return RecordValues(*this, members ? &(*members)[index] : nullptr);
    }

    void attributes(const Part&, std::uint32_t)
    {
        flush();
        dumpAttributes(sink_, *attributes_);
    }
    // A member record's walk starts and ends a run, most of them empty.
    void flush()
    {
        if (at_ == runStart_)
            return;
        sink_.writeBytes(runStart_, static_cast<std::size_t>(at_ - runStart_));
        runStart_ = at_;
    }

private:
    [[gnu::noinline]] void writePool(std::uint32_t slots)
    {
        flush();
        pool_walk::writePool(sink_, *model_.pool, slots);
    }

    CodeSink& sink_;
    const std::uint8_t* runStart_;
    const AttributeArray* attributes_;
    PageModel model_;
};
}  // namespace

void readPage(ClassInput& in, const Layout& layout, KeptBytes& into, const PageRoom& room, ModelArena& arena)
{
    PageReader reader(in, into, room, arena);
    Walk<PageReader>(reader).layout(layout, 0, 0, nullptr);
}

void writePage(CodeSink& sink, const Layout& layout, const PageValues& values)
{
    PageWriter writer(sink, values);
    Walk<PageWriter>(writer).layout(layout, 0, 0, nullptr);
    writer.flush();
}
