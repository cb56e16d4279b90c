/*
 * Reads a method body from a class file, lists it and writes it back. The constructor takes the
 * fields in file order and dump writes them in that same order, while print works out where each
 * section stands from the lengths held, as no offsets are stored. While reading the nested
 * attributes the constructor remembers the local variable table, and print turns its values into
 * ranges by which the instruction listing names locals. Counts are kept beside their arrays and
 * written as stored, so code that changes an array must keep its count in step.
 */
#include "attributes/CodeAttribute.h"

#include <optional>
#include <utility>

#include "attributes/AttributeLayouts.h"
#include "attributes/Layout.h"
#include "bytecode/CodeListing.h"
#include "constpool/PoolEntries.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

void ExceptionTableEntry::read(ClassInput& in)
{
    start_pc = in.readU2();
    end_pc = in.readU2();
    handler_pc = in.readU2();
    catch_type = in.readU2();
}

void ExceptionTableEntry::print(ClassOutput& out, const ConstantPoolArray* pool, std::uint32_t offset) const
{
    // Outside the current reading an entry is four bare hex lines, and the pool is not consulted.
    if (!out.current()) {
        for (const auto& [label, value] : {std::pair{"start_pc ", start_pc}, std::pair{"end_pc ", end_pc},
                                           std::pair{"handler_pc ", handler_pc}, std::pair{"catch_type ", catch_type}}) {
            printLabelHex16(out, label, value);
            out.newLine();
        }
        return;
    }
    // The current reading: the pcs also in decimal, and the class caught,
    // "any" for 0 (a finally block).
    printLabelDecimal(out, "start_pc ", start_pc);
    printLabelDecimal(out, "end_pc ", end_pc);
    printLabelDecimal(out, "handler_pc ", handler_pc);
    printLabelHex16(out, "catch_type ", catch_type);
    // catch_type follows three two-byte pcs, so it stands 6 bytes into the entry; the lookup is
    // given that position.
    endWithComment(out, catch_type == 0 ? std::string("any") : classNameAt(pool, catch_type, offset + 6));
}

void ExceptionTableEntry::dump(CodeSink& sink) const
{
    sink.writeU2(start_pc);
    sink.writeU2(end_pc);
    sink.writeU2(handler_pc);
    sink.writeU2(catch_type);
}

CodeAttribute::CodeAttribute(ClassInput& in, AttributeHead head, ModelArena& arena, int codeNesting)
    : AttributeInfo(head)
{
    max_stack = in.readU2();
    max_locals = in.readU2();
    code_length = in.readU4();
    // Within a window the bytecode stays in the body already read.
    code = in.readInPlace(code_length, [&] { return code_length ? arena.allocateBytes(code_length) : nullptr; });
    excep_length = in.readU2();
    readEntries(in, excep_length, 8, exceptionTable, arena, [&] {
        ExceptionTableEntry entry;
        entry.read(in);
        return entry;
    });
    attributes_count = in.readU2();
    // A nested attribute takes at least 6 bytes, its two-byte name index and four-byte length.
    readEntries(in, attributes_count, 6, attributes, arena, [&] {
        const std::uint16_t index = in.readU2();
        ArenaPtr<AttributeInfo> attribute = createAttribute(in, index, pool, arena, codeNesting + 1);
        if (utf8Text(pool, index) == "LocalVariableTable") {
            const auto* table = dynamic_cast<const LayoutAttribute*>(attribute.get());
            // A later table of this name replaces an earlier one, and clears the pointer if it was
            // not read by the expected layout: localVariableRanges relies on that layout's field
            // order.
            localVariableTable = table && table->kind->layout == &layouts::localVariableTable ? table : nullptr;
        }
        return attribute;
    });
}

namespace {
// The ranges the code listing names the locals by, from the table's fields.
std::vector<LocalVariableRange> localVariableRanges(const LayoutAttribute& table)
{
    using F = layouts::LocalVariableField;
    constexpr auto fields = static_cast<std::size_t>(F::Count);
    const std::vector<std::uint32_t> values = table.fieldValues();
    std::vector<LocalVariableRange> ranges;
    ranges.reserve(values.size() / fields);
    // The values lie flat, five to an entry: ten values give entries starting at 0 and 5, with
    // their slots at 4 and 9. An incomplete group at the end would be left out.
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
        // The 6 is the attribute's header, so one at 125 with a body of 10 bytes is followed by
        // the next at 141.
        offset += 6 + attribute->attribute_length;
    }
    return offset;
}
}  // namespace

void CodeAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    // The code follows the header and max_stack, max_locals and code_length;
    // after it the exception table, then the attributes.
    const std::uint32_t codeOffset = bodyOffset(offset) + 8;
    // The 2 steps over excep_length. With the body at 100 and 5 bytes of code, the code stands at
    // 108 and the table at 115; one entry of 8 bytes then puts attributes_count at 123.
    const std::uint32_t tableOffset = codeOffset + code_length + 2;
    const std::uint32_t attributesOffset = tableOffset + 8 * static_cast<std::uint32_t>(exceptionTable.size());
    printHeader(out, "// - Code -");
    printLabelHex16(out, "max_stack", max_stack);
    out.newLine();
    printLabelHex16(out, "max_locals", max_locals);
    out.newLine();
    printLabelHex32(out, "code_length", code_length);
    out.newLine();
    {
        BlockScope block(out, "}", FlatLines::Nested, Braces::Nested);
        // Declared outside the if because the listing takes a pointer to it; without a table it
        // stays empty and the listing gets null.
        std::optional<LocalNames> names;
        if (localVariableTable)
            names.emplace(out, pool, localVariableRanges(*localVariableTable),
                          offsetIn(attributes, attributesOffset + 2, localVariableTable));
        CodeListing(out, codeBytes(), pool, names ? &*names : nullptr, codeOffset).list();
    }

    printLabelHex16(out, "excep_length", excep_length);
    out.newLine();
    {
        BlockScope block(out, "}", FlatLines::Nested, Braces::Nested);
        std::uint32_t at = tableOffset;
        for (const ExceptionTableEntry& entry : exceptionTable) {
            entry.print(out, pool, at);
            at += 8;
        }
    }

    // This call takes the offset of attributes_count, whereas offsetIn above starts at the first
    // attribute, 2 bytes further on.
    printNestedAttributes(out, attributes_count, attributes, attributesOffset);
}

void CodeAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeU2(max_stack);
    sink.writeU2(max_locals);
    sink.writeU4(code_length);
    sink.writeBytes(code, code_length);
    sink.writeU2(excep_length);
    for (const ExceptionTableEntry& entry : exceptionTable)
        entry.dump(sink);
    sink.writeU2(attributes_count);
    dumpAttributes(sink, attributes);
}
