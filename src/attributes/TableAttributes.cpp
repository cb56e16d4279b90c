/*
 * Reads tables of local variable entries, lists them, writes them back and reduces them to the
 * ranges used for naming locals. Both table classes share the constructor, the entries and dump;
 * their print methods differ only in the title and count label they pass to printTable. The order
 * of the five fields is the body's own, so the constructor, dump and the offsets in printTable
 * must agree on it.
 */
#include "attributes/TableAttributes.h"

#include "attributes/AccessFlags.h"
#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

using CO = ClassOutput;

namespace {
void printEntryLine(ClassOutput& out, const char* label, std::uint16_t value)
{
    printLabelHex16(out, label, value);
    out.newLine();
}

// A pc, a length, a line or a slot: in the current reading also in decimal.
void printNumberLine(ClassOutput& out, const char* label, std::uint16_t value)
{
    if (listingOptions.current())
        printLabelDecimal(out, label, value);
    else
        printEntryLine(out, label, value);
}
}

LocalVariableTableAttribute::LocalVariableTableAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    local_variable_table_length = in.readU2();
    // Ten bytes an entry: five fields of two bytes. Each read moves the input on, so the
    // statements must stay in this order.
    readEntries(in, local_variable_table_length, 10, entries, arena, [&] {
        LocalVariableEntry entry;
        entry.start_pc = in.readU2();
        entry.length = in.readU2();
        entry.name_index = in.readU2();
        entry.signature_index = in.readU2();
        entry.slot = in.readU2();
        return entry;
    });
}

std::vector<LocalVariableRange> LocalVariableTableAttribute::ranges() const
{
    std::vector<LocalVariableRange> ranges;
    ranges.reserve(entries.size());
    // The signature index is left out, as a range carries only the pcs, the name and the slot.
    for (const LocalVariableEntry& entry : entries)
        ranges.push_back({entry.start_pc, entry.length, entry.name_index, entry.slot});
    return ranges;
}

void LocalVariableTableAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    printTable(out, "// - LocalVariableTable -", "local_variable_table_length", offset);
}

void LocalVariableTypeTableAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    printTable(out, "// - LocalVariableTypeTable -", "local_variable_type_table_length", offset);
}

void LocalVariableTableAttribute::printTable(ClassOutput& out, std::string_view title, std::string_view countLabel,
                                             std::uint32_t offset) const
{
    printHeader(out, title);
    printLabelHex16(out, countLabel, local_variable_table_length);
    out.newLine();
    // Indents the entries below the count line until the method returns.
    IndentScope entryLines(out);
    // `at` is the start of the current entry, the first one following the two-byte count. For a
    // body at 100 the first entry is at 102, its name index at 106 (after start_pc and length),
    // its signature index at 108, and the next entry at 112.
    std::uint32_t at = bodyOffset(offset) + 2;
    for (const LocalVariableEntry& entry : entries) {
        printNumberLine(out, "start_pc ", entry.start_pc);
        printNumberLine(out, "length   ", entry.length);
        printLabelHex16(out, "name_index ", entry.name_index);
        endWithComment(out, utf8At(pool, entry.name_index, at + 4));
        printLabelHex16(out, "signature_index ", entry.signature_index);
        endWithComment(out, utf8At(pool, entry.signature_index, at + 6));
        printNumberLine(out, "slot ", entry.slot);
        at += 10;
    }
}

void LocalVariableTableAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    // The count is written from its own field, not from the size of `entries`, so the two must
    // match for the body to be read back.
    sink.writeU2(local_variable_table_length);
    for (const LocalVariableEntry& entry : entries) {
        sink.writeU2(entry.start_pc);
        sink.writeU2(entry.length);
        sink.writeU2(entry.name_index);
        sink.writeU2(entry.signature_index);
        sink.writeU2(entry.slot);
    }
}
