#include <algorithm>
#include <optional>

#include "attributes/AccessFlags.h"
#include "attributes/AttributeLayouts.h"
#include "attributes/LayoutWalk.h"
#include "bytecode/CodeListing.h"
#include "constpool/PoolEntries.h"
#include "core/ModifiedUtf8.h"
#include "io/ClassOutput.h"

using namespace layout_walk;

namespace {
// "label  value" at the indent, or the value alone at the value column for
// a field with no label; the line is left open for a comment.
void labelValue(ListingLine& line, std::string_view label, std::uint8_t width, std::uint32_t value)
{
    if (!label.empty()) {
        line.toIndent();
        line.text(label);
    }
    line.toValue();
    if (width == 2) {   // "0x" and four digits, as an index
        line.index(value);
        return;
    }
    line.text("0x");
    width == 1 ? line.hex(value, 2) : line.hex(value, 8);
}

void endWith(ListingLine& line, std::string_view comment)
{
    line.toComment();
    line.text(comment);
    line.newLine();
}

void endWithWords(ListingLine& line, std::uint16_t flags, FlagContext context, Reading reading)
{
    const std::string words = AccessFlags(flags, context).words(reading);
    if (words.empty())
        line.newLine();
    else
        endWith(line, words);
}

// The text of the Integer entry at `index` as a value of a narrower type, or
// the entry described when it is no Integer or its value does not fit.
std::string narrowValue(const ConstantPoolArray* pool, Says says, std::uint16_t index)
{
    const ConstantPool& entry = poolEntry(pool, index);
    if (entry.getTag() != pool_tag::Integer)
        return entry.getVirtualConstant();
    const std::int32_t value = static_cast<const ConstantInteger&>(entry).value();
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

// Text that listing lines can hold: printable characters and line ends.
bool isListableText(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\n'; });
}

// The lines of listable text, each as a comment.
void printTextLines(ClassOutput& out, std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || !isListableText(bytes))
        return;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        out.toComment();
        out.printString(line.empty() ? "//" : "// ");
        out.printString(line);
        out.newLine();
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// True for an attribute named "LocalVariableTable", asking the pool nothing
// that could be reported.
bool namedLocalVariableTable(const AttributeInfo& attribute)
{
    const ConstantPool& entry = poolEntry(attribute.pool, attribute.attribute_name);
    return entry.getTag() == pool_tag::Utf8 && static_cast<const ConstantUtf8&>(entry).text() == "LocalVariableTable";
}

// The last LocalVariableTable of a list, when that one was read by its
// layout (not held raw): the code listing names the locals by it.
const LayoutAttribute* lastLocalVariableTable(const AttributeArray& list)
{
    const LayoutAttribute* found = nullptr;
    for (const auto& attribute : list) {
        if (attribute->form == AttributeForm::Layout) {
            const auto& described = static_cast<const LayoutAttribute&>(*attribute);
            if (described.kind->layout == &layouts::localVariableTable)
                found = &described;
        } else if (namedLocalVariableTable(*attribute)) {
            found = nullptr;
        }
    }
    return found;
}

// The ranges the code listing names the locals by, from the table's fields.
std::vector<LocalVariableRange> localVariableRanges(const LayoutAttribute& table)
{
    using F = layouts::LocalVariableField;
    constexpr auto fields = static_cast<std::size_t>(F::Count);
    const std::vector<std::uint32_t> values = table.fieldValues();
    std::vector<LocalVariableRange> ranges;
    ranges.reserve(values.size() / fields);
    for (std::size_t entry = 0; entry + fields <= values.size(); entry += fields) {
        const auto field = [&](F f) { return static_cast<std::uint16_t>(values[entry + static_cast<std::size_t>(f)]); };
        ranges.push_back({field(F::StartPc), field(F::Length), field(F::NameIndex), field(F::Slot)});
    }
    return ranges;
}

// Where `wanted`, one of the attributes of a list that starts at `offset`, stands.
std::uint32_t offsetIn(const AttributeArray& attributes, std::uint32_t offset, const AttributeInfo* wanted)
{
    for (const auto& attribute : attributes) {
        if (attribute.get() == wanted)
            break;
        offset += 6 + attribute->attribute_length;
    }
    return offset;
}

// Listing: a line for each part.
class Lister : public KeptBody {
public:
    // `bodyOffset`: where the body of `attribute` stands in the file.
    // The lines go straight into the listing's buffer through `line`,
    // open from the attribute's header on.
    Lister(ClassOutput& out, std::optional<ListingLine>& line, const LayoutAttribute& attribute,
           std::uint32_t bodyOffset, const AttributeArray* lists, bool attributesInBody)
        : KeptBody(attribute.body(), attribute.bodyEnd(), attributesInBody), out_(out), open_(line),
          line_(&*line), attribute_(attribute), pool_(attribute.pool), body_(attribute.body()),
          bodyOffset_(bodyOffset), firstList_(lists), lists_(lists)
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        ListingLine& line = *line_;
        labelValue(line, part.label, part.width, value);
        comment(line, part.says, value, offsetBehind(part.width));
    }

    void count(const Part& part, std::uint32_t count)
    {
        if (part.width == 0)
            return;   // the tag above gave it
        ListingLine& line = *line_;
        labelValue(line, part.label, part.width, count);
        line.newLine();
    }

    void tag(const Part& part, std::uint32_t value, const Case& found)
    {
        ListingLine& line = *line_;
        labelValue(line, part.label, part.width, value);
        if (!found.impliesDelta) {
            endWith(line, found.name);
            return;
        }
        endWith(line, std::string(found.name) + ", offset " + std::to_string(frameOffset(value - found.base)));
    }

    IndentScope nest() { return IndentScope(out_); }

    // Lines the writer itself lists (attributes, instructions, a block's
    // braces): the open line is closed while the gap lasts.
    class LineGap {
    public:
        explicit LineGap(Lister& lister) : lister_(lister) { lister.open_.reset(); }
        ~LineGap() { lister_.line_ = &lister_.open_.emplace(lister_.out_); }
        LineGap(const LineGap&) = delete;
        LineGap& operator=(const LineGap&) = delete;

    private:
        Lister& lister_;
    };

    // A table's records in a block of their own, its braces one level in.
    class RecordsBlock {
    public:
        explicit RecordsBlock(Lister& lister) : gap_(lister), lister_(lister), block_(openBlock(lister.out_))
        {
            lister.line_ = &lister.open_.emplace(lister.out_);
        }
        ~RecordsBlock() { lister_.open_.reset(); }
        RecordsBlock(const RecordsBlock&) = delete;
        RecordsBlock& operator=(const RecordsBlock&) = delete;

    private:
        LineGap gap_;
        Lister& lister_;
        BlockScope block_;
    };
    RecordsBlock block() { return RecordsBlock(*this); }

    void attributes(const Part&, std::uint32_t count)
    {
        const AttributeArray& list = *lists_++;
        {
            LineGap gap(*this);
            printNestedAttributes(out_, static_cast<std::uint16_t>(count), list, offsetBehind(2));
        }
        skip(list);
    }

    void bytes(const Part& part, std::uint32_t count)
    {
        const std::span<const std::uint8_t> run(at_, count);
        const std::uint32_t runOffset = offsetBehind(0);
        at_ += count;
        LineGap gap(*this);
        if (part.says == Says::Instructions) {
            instructions(run, runOffset);
            return;
        }
        printRawBody(out_, run);
        if (part.says == Says::TextLines)
            printTextLines(out_, run);
    }

private:
    static BlockScope openBlock(ClassOutput& out) { return BlockScope(out, "}", FlatLines::Nested, Braces::Nested); }

    // The code, in a block, its locals named by the last LocalVariableTable
    // of the attributes that follow it.
    void instructions(std::span<const std::uint8_t> code, std::uint32_t codeOffset)
    {
        const LayoutAttribute* table = lists_ ? lastLocalVariableTable(*lists_) : nullptr;
        BlockScope block = openBlock(out_);
        std::optional<LocalNames> names;
        if (table) {
            const std::uint32_t listOffset =
                bodyOffset_ + attribute_.listOffset(static_cast<std::size_t>(lists_ - firstList_));
            names.emplace(out_, pool_, localVariableRanges(*table), offsetIn(*lists_, listOffset, table));
        }
        CodeListing(out_, code, pool_, names ? &*names : nullptr, codeOffset).list();
    }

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

    void lookup(ListingLine& line, IndexComment what, std::uint16_t index, std::uint32_t at)
    {
        endWith(line, indexComment(pool_, what, index, at));
    }

    // Ends the line of a field whose value stands at `at` with its comment.
    void comment(ListingLine& line, Says says, std::uint32_t value, std::uint32_t at)
    {
        const auto index = static_cast<std::uint16_t>(value);
        const bool none = index == 0;
        const Reading reading = out_.reading();
        switch (says) {
        case Says::Nothing: line.newLine(); return;
        case Says::ClassName: lookup(line, IndexComment::ClassName, index, at); return;
        case Says::Utf8: lookup(line, IndexComment::Utf8, index, at); return;
        case Says::Constant: lookup(line, IndexComment::Constant, index, at); return;
        case Says::OptionalUtf8: none ? line.newLine() : lookup(line, IndexComment::Utf8, index, at); return;
        case Says::OptionalClassName:
            none ? line.newLine() : lookup(line, IndexComment::ClassName, index, at);
            return;
        case Says::OptionalConstant:
            none ? line.newLine() : lookup(line, IndexComment::Constant, index, at);
            return;
        case Says::SlashedUtf8: endWith(line, "// " + indexComment(pool_, IndexComment::Utf8, index, at)); return;
        case Says::CurrentClassName:
            out_.current() ? lookup(line, IndexComment::ClassName, index, at) : line.newLine();
            return;
        case Says::Decimal: endWith(line, std::to_string(value)); return;
        case Says::CurrentDecimal: out_.current() ? endWith(line, std::to_string(value)) : line.newLine(); return;
        case Says::ModuleFlags: endWithWords(line, index, FlagContext::Module, reading); return;
        case Says::RequiresFlags: endWithWords(line, index, FlagContext::Requires, reading); return;
        case Says::ExportsFlags: endWithWords(line, index, FlagContext::Exports, reading); return;
        case Says::InnerClassFlags:
            endWith(line, AccessFlags(index, FlagContext::InnerClass).words(reading));
            return;
        case Says::ParameterFlags: endWith(line, AccessFlags(index, FlagContext::Parameter).words(reading)); return;
        case Says::FrameDelta: endWith(line, "offset " + std::to_string(frameOffset(value))); return;
        case Says::BooleanValue: case Says::CharValue: case Says::ByteValue: case Says::ShortValue: {
            LookupSite site(pool_, at, index);
            endWith(line, narrowValue(pool_, says, index));
            return;
        }
        case Says::CaughtClass:
            if (!out_.current())
                line.newLine();
            else
                none ? endWith(line, "any") : lookup(line, IndexComment::ClassName, index, at);
            return;
        case Says::RawBytes: case Says::Instructions: case Says::TextLines: line.newLine(); return;
        }
    }

    ClassOutput& out_;
    std::optional<ListingLine>& open_;
    ListingLine* line_;
    const LayoutAttribute& attribute_;
    const ConstantPoolArray* pool_;
    const std::uint8_t* body_;
    std::uint32_t bodyOffset_;
    const AttributeArray* firstList_;
    const AttributeArray* lists_;
    std::int64_t lastFrame_ = -1;
};
}  // namespace

void LayoutAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    std::optional<ListingLine> line(std::in_place, out);
    printHeader(*line, kind->title);
    Lister lister(out, line, *this, bodyOffset(offset), attributeLists(), attributesInBody());
    Walk<Lister>(lister).layout(*kind->layout, 0, 0, nullptr);
}
