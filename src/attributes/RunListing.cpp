/*
 * Splits printable bytes into comment lines, and gathers from a Code body's attributes what the
 * code listing needs to name its locals. For the latter, nameLocals picks a table with
 * lastLocalVariableTable, turns it into ranges with localVariableRanges and finds its place with
 * offsetIn. Nothing is kept between calls, and the text views and attribute pointers handed out
 * refer to the caller's data, so they must not outlive it.
 */
#include "attributes/RunListing.h"

#include <algorithm>

#include "attributes/AttributeLayouts.h"
#include "constpool/PoolEntries.h"
#include "io/ClassOutput.h"

namespace {
// Text that listing lines can hold: printable characters and line ends.
bool isListableText(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\n'; });
}

// True for an attribute named "LocalVariableTable", asking the pool nothing
// that could be reported.
bool namedLocalVariableTable(const AttributeInfo& attribute)
{
    // The tag test has to come first: the cast to ConstantUtf8 is valid only for an entry with
    // that tag.
    const ConstantPool& entry = poolEntry(attribute.pool, attribute.attribute_name);
    return entry.getTag() == pool_tag::Utf8 && static_cast<const ConstantUtf8&>(entry).text() == "LocalVariableTable";
}
}  // namespace

std::vector<std::string_view> textLines(std::span<const std::uint8_t> bytes)
{
    // The views point into `bytes`. A single tab, carriage return or byte above 0x7E leaves the
    // result empty.
    std::vector<std::string_view> lines;
    if (bytes.empty() || !isListableText(bytes))
        return lines;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!text.empty()) {
        // Without a line end `find` gives npos, which `min` turns into the end of the text.
        // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", since nothing remains after its
        // line end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

void printTextLines(ClassOutput& out, std::span<const std::uint8_t> bytes)
{
    for (const std::string_view line : textLines(bytes)) {
        out.toComment();
        out.printString(line.empty() ? "//" : "// ");
        out.printString(line);
        out.newLine();
    }
}

const LayoutAttribute* lastLocalVariableTable(const AttributeArray& list)
{
    const LayoutAttribute* found = nullptr;
    for (const auto& attribute : list) {
        if (attribute->form == AttributeForm::Layout) {
            const auto& described = static_cast<const LayoutAttribute&>(*attribute);
            // The layout is recognised by its address, not by the attribute's name.
            if (described.kind->layout == &layouts::localVariableTable)
                found = &described;
        } else if (namedLocalVariableTable(*attribute)) {
            // A later table held raw cancels an earlier one read by its layout, so that the last
            // one in the list decides.
            found = nullptr;
        }
    }
    return found;
}

std::vector<LocalVariableRange> localVariableRanges(const LayoutAttribute& table)
{
    using F = layouts::LocalVariableField;
    constexpr auto fields = static_cast<std::size_t>(F::Count);
    const std::vector<std::uint32_t> values = fieldValues(table.walked());
    std::vector<LocalVariableRange> ranges;
    ranges.reserve(values.size() / fields);
    // The values lie flat, record after record, so `entry` is the index of a record's first value;
    // the condition keeps a partial record at the end from being read.
    for (std::size_t entry = 0; entry + fields <= values.size(); entry += fields) {
        const auto field = [&](F f) { return static_cast<std::uint16_t>(values[entry + static_cast<std::size_t>(f)]); };
        ranges.push_back({field(F::StartPc), field(F::Length), field(F::NameIndex), field(F::Slot)});
    }
    return ranges;
}

std::uint32_t offsetIn(const AttributeArray& attributes, std::uint32_t offset, const AttributeInfo* wanted)
{
    for (const auto& attribute : attributes) {
        if (attribute.get() == wanted)
            break;
        // Six bytes of name index and length precede each body: from offset 100, an attribute of
        // length 4 puts the next at 110. If `wanted` is not in the list, the result is the offset
        // just past it.
        offset += 6 + attribute->attribute_length;
    }
    return offset;
}

void nameLocals(std::optional<LocalNames>& names, const ClassOutput& out, const ConstantPoolArray* pool,
                const WalkedBody& walked, const AttributeArray* lists, std::uint32_t bodyOffset)
{
    const LayoutAttribute* table = lists ? lastLocalVariableTable(*lists) : nullptr;
    if (!table)
        return;
    // `lists` must point into the array at `walked.lists`, as the difference of the two is the
    // list's number.
    const std::uint32_t first = bodyOffset + listOffset(walked, static_cast<std::size_t>(lists - walked.lists));
    names.emplace(out, pool, localVariableRanges(*table), offsetIn(*lists, first, table));
}
