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
    if (out.current())
        printLabelDecimal(out, label, value);
    else
        printEntryLine(out, label, value);
}
}

LineNumberTableAttribute::LineNumberTableAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    line_number_table_length = in.readU2();
    readEntries(in, line_number_table_length, 4, entries, arena, [&] {
        LineNumberEntry entry;
        entry.start_pc = in.readU2();
        entry.linenumber = in.readU2();
        return entry;
    });
}

void LineNumberTableAttribute::print(ClassOutput& out, std::uint32_t) const
{
    printHeader(out, "// - LineNumberTable -");
    printEntryLine(out, "line_number_table_length", line_number_table_length);
    IndentScope entryLines(out);
    for (const LineNumberEntry& entry : entries) {
        printNumberLine(out, "start_pc ", entry.start_pc);
        printNumberLine(out, "linenumber ", entry.linenumber);
    }
}

void LineNumberTableAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeU2(line_number_table_length);
    for (const LineNumberEntry& entry : entries) {
        sink.writeU2(entry.start_pc);
        sink.writeU2(entry.linenumber);
    }
}

LocalVariableTableAttribute::LocalVariableTableAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    local_variable_table_length = in.readU2();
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
    IndentScope entryLines(out);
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
    sink.writeU2(local_variable_table_length);
    for (const LocalVariableEntry& entry : entries) {
        sink.writeU2(entry.start_pc);
        sink.writeU2(entry.length);
        sink.writeU2(entry.name_index);
        sink.writeU2(entry.signature_index);
        sink.writeU2(entry.slot);
    }
}

InnerClassesAttribute::InnerClassesAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    number_of_classes = in.readU2();
    readEntries(in, number_of_classes, 8, entries, arena, [&] {
        InnerClassEntry entry;
        entry.inner_class = in.readU2();
        entry.outer_class = in.readU2();
        entry.inner_class_name = in.readU2();
        entry.inner_class_access_flags = in.readU2();
        return entry;
    });
}

void InnerClassesAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    printHeader(out, "// - InnerClasses -");
    printEntryLine(out, "number_of_classes", number_of_classes);
    IndentScope entryLines(out);
    std::uint32_t at = bodyOffset(offset) + 2;
    for (const InnerClassEntry& entry : entries) {
        printLabelHex16(out, "inner_class ", entry.inner_class);
        endWithComment(out, classNameAt(pool, entry.inner_class, at));
        // Index 0 is legal in these two fields: no outer class, an anonymous class.
        printLabelHex16(out, "outer_class ", entry.outer_class);
        if (entry.outer_class != 0)
            endWithComment(out, classNameAt(pool, entry.outer_class, at + 2));
        else
            out.newLine();
        printLabelHex16(out, "inner_class_name ", entry.inner_class_name);
        if (entry.inner_class_name != 0)
            endWithComment(out, utf8At(pool, entry.inner_class_name, at + 4));
        else
            out.newLine();
        at += 8;
        printLabelHex16(out, "inner_class_access_flags ", entry.inner_class_access_flags);
        endWithComment(out, AccessFlags(entry.inner_class_access_flags, FlagContext::InnerClass).words(out.reading()));
    }
}

void InnerClassesAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeU2(number_of_classes);
    for (const InnerClassEntry& entry : entries) {
        sink.writeU2(entry.inner_class);
        sink.writeU2(entry.outer_class);
        sink.writeU2(entry.inner_class_name);
        sink.writeU2(entry.inner_class_access_flags);
    }
}
