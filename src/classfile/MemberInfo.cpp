#include "classfile/MemberInfo.h"

#include "attributes/AccessFlags.h"
#include "attributes/LayoutWalk.h"
#include "classfile/ClassLayouts.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Failure.h"

using namespace layout_walk;

namespace {
// What a record's walks do not meet: a member has no tables or unions.
struct FixedFieldsOnly {
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    NoScope nest() { return {}; }
};

// Reading: each value from the input into the record's bytes, as it is
// taken; the attributes into the record's list.
class MemberReader : public FixedFieldsOnly {
public:
    MemberReader(ClassInput& in, MemberInfo& member, const ConstantPoolArray* pool, ModelArena& arena)
        : in_(in), member_(member), pool_(pool), arena_(arena)
    {
    }

    std::uint32_t take(std::uint8_t width)
    {
        if (taken_ + width > MemberInfo::fixedBytes)
            throw FailureMessage{"internal error - a member's layout holds more than its fixed fields"};
        std::uint8_t* at = member_.fixed.data() + taken_;
        taken_ += width;
        if (width == 2) {
            const std::uint16_t value = in_.readU2();
            at[0] = static_cast<std::uint8_t>(value >> 8);
            at[1] = static_cast<std::uint8_t>(value);
            return value;
        }
        const std::uint32_t value = width == 1 ? in_.readU1() : in_.readU4();
        for (std::uint8_t i = 0; i < width; ++i)
            at[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
        return value;
    }
    void field(const Part&, std::uint32_t) {}
    void records(const Layout&, std::uint32_t) {}
    void unknownTag(const Part&, std::uint32_t) {}
    void tooDeep() {}
    void attributes(const Part&, std::uint32_t count)
    {
        readAttributes(in_, static_cast<std::uint16_t>(count), member_.attributes, pool_, arena_);
    }

private:
    ClassInput& in_;
    MemberInfo& member_;
    const ConstantPoolArray* pool_;
    ModelArena& arena_;
    std::size_t taken_ = 0;
};

// Listing: a line for each field, its comment after "// " in the braced
// style, and the attributes in a block below their count.
class MemberLister : public KeptBody, public FixedFieldsOnly {
public:
    MemberLister(ClassOutput& out, const MemberInfo& member, const ConstantPoolArray* pool)
        : KeptBody(member.fixed.data()), out_(out), member_(member), pool_(pool)
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        const auto index = static_cast<std::uint16_t>(value);
        printLabelHex16(out_, part.label, index);
        out_.toComment();
        if (out_.braced())
            out_.printString("// ");
        // The comment is looked up once the label and value are out.
        switch (part.page) {
        case PageForm::FieldFlags:
            out_.printString(AccessFlags(index, FlagContext::Field).words(out_.reading()));
            break;
        case PageForm::MethodFlags:
            out_.printString(AccessFlags(index, FlagContext::Method).words(out_.reading()));
            break;
        default:
            out_.printString(utf8At(pool_, index, offsetBehind(part.width)));
            break;
        }
        out_.newLine();
    }

    void attributes(const Part& part, std::uint32_t count)
    {
        if (out_.braced()) {
            out_.toIndent();
            out_.printString("attributes [");
            out_.printHex16(static_cast<std::uint16_t>(count));
            out_.printString("] =");
        } else {
            printLabelHex16(out_, part.label, static_cast<std::uint16_t>(count));
        }
        out_.newLine();
        BlockScope block(out_, "},", FlatLines::AtIndent, Braces::Nested);
        printAttributeList(out_, member_.attributes, member_.offset + MemberInfo::fixedBytes);
    }

private:
    // Where the value of `width` bytes just taken stands in the file.
    std::uint32_t offsetBehind(std::uint8_t width) const
    {
        return member_.offset + static_cast<std::uint32_t>(at_ - member_.fixed.data()) - width;
    }

    ClassOutput& out_;
    const MemberInfo& member_;
    const ConstantPoolArray* pool_;
};

// Writing back: the fixed fields as they were read, then the attributes.
class MemberWriter : public KeptBody, public FixedFieldsOnly {
public:
    MemberWriter(CodeSink& sink, const MemberInfo& member) : KeptBody(member.fixed.data()), sink_(sink), member_(member)
    {
    }

    void field(const Part&, std::uint32_t) {}
    void attributes(const Part&, std::uint32_t)
    {
        sink_.writeBytes(member_.fixed.data(), static_cast<std::size_t>(at_ - member_.fixed.data()));
        dumpAttributes(sink_, member_.attributes);
    }

private:
    CodeSink& sink_;
    const MemberInfo& member_;
};
}  // namespace

void MemberInfo::read(ClassInput& in, const Layout& layout, const ConstantPoolArray* pool, ModelArena& arena)
{
    offset = in.bytesRead();
    MemberReader reader(in, *this, pool, arena);
    Walk<MemberReader>(reader).layout(layout, 0, 0, nullptr);
}

void MemberInfo::print(ClassOutput& out, const Layout& layout, const ConstantPoolArray* pool) const
{
    MemberLister lister(out, *this, pool);
    Walk<MemberLister>(lister).layout(layout, 0, 0, nullptr);
}

void MemberInfo::dump(CodeSink& sink, const Layout& layout) const
{
    MemberWriter writer(sink, *this);
    Walk<MemberWriter>(writer).layout(layout, 0, 0, nullptr);
}
