#include "attributes/Layout.h"

#include <algorithm>
#include <optional>

#include "attributes/AccessFlags.h"
#include "attributes/IndexAttributes.h"
#include "constpool/PoolEntries.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/TextFormat.h"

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
            std::optional<decltype(visit_.nest())> records;
            if (part.width != 0)
                records.emplace();
            for (std::uint32_t i = 0; i < count; ++i)
                layout(*part.inner, depth, tag, tagCase);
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

    Visit& visit_;
};

struct NoScope {};

// Reading: the values come from the input, within the attribute's window.
class Reader {
public:
    Reader(const ConstantPoolArray* pool, ModelArena& arena, int nesting, ArenaArray<AttributeArray>& lists)
        : pool_(pool), arena_(arena), nesting_(nesting), lists_(lists)
    {
    }

    std::uint32_t take(std::uint8_t width)
    {
        switch (width) {
        case 1: return ClassInput::readU1();
        case 2: return ClassInput::readU2();
        default: return ClassInput::readU4();
        }
    }
    void field(const Part&, std::uint32_t) {}
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    NoScope nest() { return {}; }

    void attributes(const Part&, std::uint32_t count)
    {
        if (lists_.size() == ArenaArray<AttributeArray>::maxSize)
            throw LayoutFault{"holds more lists of attributes than can be kept"};
        AttributeArray list;
        readAttributes(static_cast<std::uint16_t>(count), list, pool_, arena_, nesting_ + 1);
        lists_.push_back(arena_, std::move(list));
    }

    [[noreturn]] void unknownTag(const Part& part, std::uint32_t value)
    {
        throw LayoutFault{"holds an unknown " + std::string(part.label) + " 0x" + text::lowerHex(value)};
    }
    [[noreturn]] void tooDeep()
    {
        throw LayoutFault{"nests deeper than " + std::to_string(maxValueNesting) + " levels"};
    }

private:
    const ConstantPoolArray* pool_;
    ModelArena& arena_;
    int nesting_;
    ArenaArray<AttributeArray>& lists_;
};

void printLabelValue(std::string_view label, std::uint8_t width, std::uint32_t value)
{
    switch (width) {
    case 1:
        CO::toIndent();
        CO::printString(label);
        CO::toValue();
        CO::printHex8(static_cast<std::uint8_t>(value));
        return;
    case 2: printLabelHex16(label, static_cast<std::uint16_t>(value)); return;
    default: printLabelHex32(label, value); return;
    }
}

void endWithWords(std::uint16_t flags, int context)
{
    const std::string words = AccessFlags(flags, context).words();
    if (words.empty())
        CO::newLine();
    else
        endWithComment(words);
}

// Listing: the values come from the body kept at reading, which followed
// the layout; a line for each part.
class Lister {
public:
    Lister(const ConstantPoolArray* pool, const std::uint8_t* body, const ArenaArray<AttributeArray>& lists)
        : pool_(pool), at_(body), lists_(lists.begin())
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
        printLabelValue(part.label, part.width, value);
        comment(part.says, value);
    }

    void count(const Part& part, std::uint32_t count)
    {
        if (part.width == 0)
            return;   // the tag above gave it
        printLabelValue(part.label, part.width, count);
        CO::newLine();
    }

    void tag(const Part& part, std::uint32_t value, const Case& found)
    {
        printLabelValue(part.label, part.width, value);
        if (!found.impliesDelta) {
            endWithComment(found.name);
            return;
        }
        endWithComment(std::string(found.name) + ", offset " + std::to_string(frameOffset(value - found.base)));
    }

    IndentScope nest() { return {}; }

    void attributes(const Part&, std::uint32_t count)
    {
        const AttributeArray& list = *lists_++;
        printNestedAttributes(static_cast<std::uint16_t>(count), list);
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

    void comment(Says says, std::uint32_t value)
    {
        const auto index = static_cast<std::uint16_t>(value);
        switch (says) {
        case Says::Nothing: CO::newLine(); return;
        case Says::ClassName: endWithComment(indexComment(pool_, IndexComment::ClassName, index)); return;
        case Says::Utf8: endWithComment(indexComment(pool_, IndexComment::Utf8, index)); return;
        case Says::Constant: endWithComment(indexComment(pool_, IndexComment::Constant, index)); return;
        case Says::OptionalUtf8:
            if (index == 0)
                CO::newLine();
            else
                endWithComment(indexComment(pool_, IndexComment::Utf8, index));
            return;
        case Says::ModuleFlags: endWithWords(index, AccessFlags::moduleContext); return;
        case Says::RequiresFlags: endWithWords(index, AccessFlags::requiresContext); return;
        case Says::ExportsFlags: endWithWords(index, AccessFlags::exportsContext); return;
        case Says::FrameDelta: endWithComment("offset " + std::to_string(frameOffset(value))); return;
        }
    }

    const ConstantPoolArray* pool_;
    const std::uint8_t* at_;
    const AttributeArray* lists_;
    std::int64_t lastFrame_ = -1;
};
}  // namespace

LayoutAttribute::LayoutAttribute(AttributeHead head, std::string_view title, const Layout& layout,
                                 const std::uint8_t* body, ModelArena& arena, int nesting)
    : AttributeInfo(head), title(title), layout(&layout), body(body)
{
    Reader reader(pool, arena, nesting, attributeLists);
    Walk<Reader>(reader).layout(layout, 0, 0, nullptr);
}

void LayoutAttribute::print() const
{
    printHeader(title);
    Lister lister(pool, body, attributeLists);
    Walk<Lister>(lister).layout(*layout, 0, 0, nullptr);
}

void LayoutAttribute::dump() const
{
    dumpHeader();
    CO::writeBytes(body, attribute_length);
}
