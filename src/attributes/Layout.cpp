#include "attributes/Layout.h"

#include <algorithm>

#include "attributes/AccessFlags.h"
#include "attributes/IndexAttributes.h"
#include "constpool/PoolEntries.h"
#include "core/ModifiedUtf8.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

using CO = ClassOutput;

namespace {
const Case* caseFor(std::span<const Case> cases, std::uint32_t tag)
{
    for (const Case& c : cases)
        if (tag >= c.first && tag <= c.last)
            return &c;
    return nullptr;
}

// Walks a layout over a body, part by part, with `visit` taking each value
// and doing its work: reading checks the body and makes the attributes it
// holds; listing writes a line for each part. Both see the same parts in the
// same order.
template <class Visit>
class Walk {
public:
    explicit Walk(Visit& visit) : visit_(visit) {}

    void layout(const Layout& layout, int depth, std::uint32_t tag, const Case* tagCase)
    {
        if (depth > maxValueNesting)
            visit_.tooDeep();
        for (const Part& part : layout.parts)
            this->part(part, depth, tag, tagCase);
    }

private:
    void part(const Part& part, int depth, std::uint32_t tag, const Case* tagCase)
    {
        switch (part.kind) {
        case PartKind::Field:
            visit_.field(part, visit_.take(part.width));
            return;
        case PartKind::Table: {
            const std::uint32_t count = part.width != 0 ? visit_.take(part.width)
                                        : tagCase != nullptr ? tag - tagCase->base
                                                             : 0;
            visit_.count(part, count);
            // Records under a count line stand deeper; those whose count the
            // tag gave stand with the fields around them.
            if (part.width == 0) {
                records(*part.inner, count, depth, tag, tagCase);
                return;
            }
            [[maybe_unused]] auto inside = visit_.nest();
            records(*part.inner, count, depth, tag, tagCase);
            return;
        }
        case PartKind::Union: {
            const std::uint32_t value = visit_.take(part.width);
            const Case* found = caseFor(part.cases, value);
            if (!found) {
                visit_.unknownTag(part, value);
                return;
            }
            visit_.tag(part, value, *found);
            if (found->layout) {
                [[maybe_unused]] auto inside = visit_.nest();
                layout(*found->layout, depth + 1, value, found);
            }
            return;
        }
        case PartKind::Nested:
            layout(*part.inner, depth, tag, tagCase);
            return;
        case PartKind::Attributes:
            visit_.attributes(part, visit_.take(part.width));
            return;
        }
    }

    void records(const Layout& inner, std::uint32_t count, int depth, std::uint32_t tag, const Case* tagCase)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            layout(inner, depth, tag, tagCase);
    }

    Visit& visit_;
};

struct NoScope {};

// The tags that the cases take, their runs merged: "0x00 to 0x7F or 0xF7 to 0xFF".
std::string knownTags(std::span<const Case> cases)
{
    std::string text;
    for (std::size_t i = 0; i < cases.size();) {
        const std::uint8_t first = cases[i].first;
        std::uint8_t last = cases[i].last;
        for (++i; i < cases.size() && cases[i].first == last + 1; ++i)
            last = cases[i].last;
        if (!text.empty())
            text += i < cases.size() ? ", " : " or ";
        text += "0x" + text::upperHex(first, 2);
        if (last != first)
            text += " to 0x" + text::upperHex(last, 2);
    }
    return text;
}

// Reading: the values come from the input, within the attribute's window.
class Reader {
public:
    Reader(ClassInput& in, const ConstantPoolArray* pool, ModelArena& arena, int nesting,
           ArenaArray<AttributeArray>& lists)
        : in_(in), pool_(pool), arena_(arena), nesting_(nesting), lists_(lists)
    {
    }

    std::uint32_t take(std::uint8_t width)
    {
        switch (width) {
        case 1: return in_.readU1();
        case 2: return in_.readU2();
        default: return in_.readU4();
        }
    }
    void field(const Part&, std::uint32_t) {}
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    NoScope nest() { return {}; }

    void attributes(const Part&, std::uint32_t count)
    {
        if (lists_.size() == ArenaArray<AttributeArray>::maxSize)
            throw LayoutFault{"holds more lists of attributes than can be kept", in_.bytesRead() - 2};
        AttributeArray list;
        readAttributes(in_, static_cast<std::uint16_t>(count), list, pool_, arena_, nesting_ + 1);
        lists_.push_back(arena_, std::move(list));
    }

    [[noreturn]] void unknownTag(const Part& part, std::uint32_t value)
    {
        throw LayoutFault{"holds an unknown " + std::string(part.label) + " 0x" + text::upperHex(value, 2) +
                              ", where " + knownTags(part.cases) + " was expected",
                          in_.bytesRead() - part.width};
    }
    [[noreturn]] void tooDeep()
    {
        throw LayoutFault{"nests deeper than " + std::to_string(maxValueNesting) + " levels", in_.bytesRead()};
    }

private:
    ClassInput& in_;
    const ConstantPoolArray* pool_;
    ModelArena& arena_;
    int nesting_;
    ArenaArray<AttributeArray>& lists_;
};

void printLabelValue(ClassOutput& out, std::string_view label, std::uint8_t width, std::uint32_t value)
{
    switch (width) {
    case 1:
        out.toIndent();
        out.printString(label);
        out.toValue();
        out.printHex8(static_cast<std::uint8_t>(value));
        return;
    case 2: printLabelHex16(out, label, static_cast<std::uint16_t>(value)); return;
    default: printLabelHex32(out, label, value); return;
    }
}

void endWithWords(ClassOutput& out, std::uint16_t flags, FlagContext context)
{
    const std::string words = AccessFlags(flags, context).words(out.reading());
    if (words.empty())
        out.newLine();
    else
        endWithComment(out, words);
}

// The text of the Integer entry at `index` as a value of a narrower type, or
// the entry described when it is no Integer or its value does not fit.
std::string narrowValue(const ConstantPoolArray* pool, Says says, std::uint16_t index)
{
    const ConstantPool& entry = poolEntry(pool, index);
    if (entry.getTag() != pool_tag::Integer)
        return entry.getVirtualConstant();
    const std::int32_t value = static_cast<const ConstantInteger&>(entry).value;
    switch (says) {
    case Says::BooleanValue:
        if (value == 0 || value == 1)
            return value ? "true" : "false";
        break;
    case Says::CharValue:
        if (value >= 0 && value <= 0xFFFF) {
            std::string quoted(1, '\'');
            quoted += utf8::escapedUnit(static_cast<std::uint16_t>(value));
            quoted += '\'';
            return quoted;
        }
        break;
    case Says::ByteValue:
        if (value >= -128 && value <= 127)
            return std::to_string(value);
        break;
    default:
        if (value >= -32768 && value <= 32767)
            return std::to_string(value);
        break;
    }
    return entry.getVirtualConstant();
}

// Listing: the values come from the body kept at reading, which followed
// the layout; a line for each part.
class Lister {
public:
    // `bodyOffset`: where the body stands in the file.
    Lister(ClassOutput& out, const ConstantPoolArray* pool, const std::uint8_t* body, std::uint32_t bodyOffset,
           const ArenaArray<AttributeArray>& lists)
        : out_(out), pool_(pool), body_(body), bodyOffset_(bodyOffset), at_(body), lists_(lists.begin())
    {
    }

    std::uint32_t take(std::uint8_t width)
    {
        std::uint32_t value = 0;
        for (std::uint8_t i = 0; i < width; ++i)
            value = value << 8 | *at_++;
        return value;
    }

    void field(const Part& part, std::uint32_t value)
    {
        printLabelValue(out_, part.label, part.width, value);
        comment(part.says, value, offsetBehind(part.width));
    }

    void count(const Part& part, std::uint32_t count)
    {
        if (part.width == 0)
            return;   // the tag above gave it
        printLabelValue(out_, part.label, part.width, count);
        out_.newLine();
    }

    void tag(const Part& part, std::uint32_t value, const Case& found)
    {
        printLabelValue(out_, part.label, part.width, value);
        if (!found.impliesDelta) {
            endWithComment(out_, found.name);
            return;
        }
        endWithComment(out_, std::string(found.name) + ", offset " + std::to_string(frameOffset(value - found.base)));
    }

    IndentScope nest() { return IndentScope(out_); }

    void attributes(const Part&, std::uint32_t count)
    {
        const AttributeArray& list = *lists_++;
        printNestedAttributes(out_, static_cast<std::uint16_t>(count), list, offsetBehind(2));
        for (const auto& attribute : list)
            at_ += 6 + std::size_t{attribute->attribute_length};
    }

    // The body followed its layout when it was read.
    void unknownTag(const Part&, std::uint32_t) {}
    void tooDeep() {}

private:
    // Each frame's offset is the last one's plus its delta plus one; the
    // first frame's is its delta.
    std::int64_t frameOffset(std::uint32_t delta)
    {
        lastFrame_ = lastFrame_ < 0 ? delta : lastFrame_ + delta + 1;
        return lastFrame_;
    }

    // Where the value of `width` bytes just taken stands in the file.
    std::uint32_t offsetBehind(std::uint8_t width) const
    {
        return bodyOffset_ + static_cast<std::uint32_t>(at_ - body_) - width;
    }

    // The comment of a field whose value stands at `at`.
    void comment(Says says, std::uint32_t value, std::uint32_t at)
    {
        const auto index = static_cast<std::uint16_t>(value);
        switch (says) {
        case Says::Nothing: out_.newLine(); return;
        case Says::ClassName: endWithComment(out_, indexComment(pool_, IndexComment::ClassName, index, at)); return;
        case Says::Utf8: endWithComment(out_, indexComment(pool_, IndexComment::Utf8, index, at)); return;
        case Says::Constant: endWithComment(out_, indexComment(pool_, IndexComment::Constant, index, at)); return;
        case Says::OptionalUtf8:
            if (index == 0)
                out_.newLine();
            else
                endWithComment(out_, indexComment(pool_, IndexComment::Utf8, index, at));
            return;
        case Says::Decimal: endWithComment(out_, std::to_string(value)); return;
        case Says::ModuleFlags: endWithWords(out_, index, FlagContext::Module); return;
        case Says::RequiresFlags: endWithWords(out_, index, FlagContext::Requires); return;
        case Says::ExportsFlags: endWithWords(out_, index, FlagContext::Exports); return;
        case Says::FrameDelta: endWithComment(out_, "offset " + std::to_string(frameOffset(value))); return;
        case Says::BooleanValue: case Says::CharValue: case Says::ByteValue: case Says::ShortValue: {
            LookupSite site(pool_, at, index);
            endWithComment(out_, narrowValue(pool_, says, index));
            return;
        }
        }
    }

    ClassOutput& out_;
    const ConstantPoolArray* pool_;
    const std::uint8_t* body_;
    std::uint32_t bodyOffset_;
    const std::uint8_t* at_;
    const AttributeArray* lists_;
    std::int64_t lastFrame_ = -1;
};
// Writing back: the values come from the kept body, which followed the
// layout, and go to the sink in runs; the attributes it holds write
// themselves back.
class Writer {
public:
    Writer(CodeSink& sink, const std::uint8_t* body, const ArenaArray<AttributeArray>& lists)
        : sink_(sink), at_(body), runStart_(body), lists_(lists.begin())
    {
    }

    std::uint32_t take(std::uint8_t width)
    {
        std::uint32_t value = 0;
        for (std::uint8_t i = 0; i < width; ++i)
            value = value << 8 | *at_++;
        return value;
    }
    void field(const Part&, std::uint32_t) {}
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    NoScope nest() { return {}; }

    void attributes(const Part&, std::uint32_t)
    {
        flush();
        const AttributeArray& list = *lists_++;
        dumpAttributes(sink_, list);
        for (const auto& attribute : list)
            at_ += 6 + std::size_t{attribute->attribute_length};
        runStart_ = at_;
    }

    // The body followed its layout when it was read.
    void unknownTag(const Part&, std::uint32_t) {}
    void tooDeep() {}

    // Writes the values taken since the last run ended.
    void flush() { sink_.writeBytes(runStart_, static_cast<std::size_t>(at_ - runStart_)); }

private:
    CodeSink& sink_;
    const std::uint8_t* at_;
    const std::uint8_t* runStart_;
    const AttributeArray* lists_;
};
}  // namespace

LayoutAttribute::LayoutAttribute(ClassInput& in, AttributeHead head, std::string_view title, const Layout& layout,
                                 const std::uint8_t* body, ModelArena& arena, int nesting)
    : AttributeInfo(head), title(title), layout(&layout), body(body)
{
    Reader reader(in, pool, arena, nesting, attributeLists);
    Walk<Reader>(reader).layout(layout, 0, 0, nullptr);
}

void LayoutAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    printHeader(out, title);
    Lister lister(out, pool, body, bodyOffset(offset), attributeLists);
    Walk<Lister>(lister).layout(*layout, 0, 0, nullptr);
}

void LayoutAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    Writer writer(sink, body, attributeLists);
    Walk<Writer>(writer).layout(*layout, 0, 0, nullptr);
    writer.flush();
}
