#include "attributes/CodeAttribute.h"

#include <optional>
#include <utility>

#include "attributes/TableAttributes.h"
#include "bytecode/CodeListing.h"
#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"

using CO = ClassOutput;

void ExceptionTableEntry::read()
{
    start_pc = ClassInput::readU2();
    end_pc = ClassInput::readU2();
    handler_pc = ClassInput::readU2();
    catch_type = ClassInput::readU2();
}

void ExceptionTableEntry::print(const ConstantPoolArray* pool, std::uint32_t offset) const
{
    if (!listingOptions.current()) {
        for (const auto& [label, value] : {std::pair{"start_pc ", start_pc}, std::pair{"end_pc ", end_pc},
                                           std::pair{"handler_pc ", handler_pc}, std::pair{"catch_type ", catch_type}}) {
            printLabelHex16(label, value);
            CO::newLine();
        }
        return;
    }
    // The current reading: the pcs also in decimal, and the class caught,
    // "any" for 0 (a finally block).
    printLabelDecimal("start_pc ", start_pc);
    printLabelDecimal("end_pc ", end_pc);
    printLabelDecimal("handler_pc ", handler_pc);
    printLabelHex16("catch_type ", catch_type);
    endWithComment(catch_type == 0 ? std::string("any") : classNameAt(pool, catch_type, offset + 6));
}

void ExceptionTableEntry::dump() const
{
    CO::writeU2(start_pc);
    CO::writeU2(end_pc);
    CO::writeU2(handler_pc);
    CO::writeU2(catch_type);
}

CodeAttribute::CodeAttribute(AttributeHead head, ModelArena& arena, int codeNesting) : AttributeInfo(head)
{
    max_stack = ClassInput::readU2();
    max_locals = ClassInput::readU2();
    code_length = ClassInput::readU4();
    // Within a window the bytecode stays in the body already read.
    code = ClassInput::readInPlace(code_length,
                                   [&] { return code_length ? arena.allocateBytes(code_length) : nullptr; });
    excep_length = ClassInput::readU2();
    readEntries(excep_length, 8, exceptionTable, arena, [] {
        ExceptionTableEntry entry;
        entry.read();
        return entry;
    });
    attributes_count = ClassInput::readU2();
    readEntries(attributes_count, 6, attributes, arena, [&] {
        const std::uint16_t index = ClassInput::readU2();
        ArenaPtr<AttributeInfo> attribute = createAttribute(index, pool, arena, codeNesting + 1);
        if (utf8Text(pool, index) == "LocalVariableTable")
            localVariableTable = dynamic_cast<const LocalVariableTableAttribute*>(attribute.get());
        return attribute;
    });
}

namespace {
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
}  // namespace

void CodeAttribute::print(std::uint32_t offset) const
{
    // The code follows the header and max_stack, max_locals and code_length;
    // after it the exception table, then the attributes.
    const std::uint32_t codeOffset = bodyOffset(offset) + 8;
    const std::uint32_t tableOffset = codeOffset + code_length + 2;
    const std::uint32_t attributesOffset = tableOffset + 8 * static_cast<std::uint32_t>(exceptionTable.size());
    printHeader("// - Code -");
    printLabelHex16("max_stack", max_stack);
    CO::newLine();
    printLabelHex16("max_locals", max_locals);
    CO::newLine();
    printLabelHex32("code_length", code_length);
    CO::newLine();
    {
        BlockScope block("}", FlatLines::Nested, Braces::Nested);
        std::optional<LocalNames> names;
        if (localVariableTable)
            names.emplace(pool, localVariableTable->ranges(),
                          offsetIn(attributes, attributesOffset + 2, localVariableTable));
        CodeListing(codeBytes(), pool, names ? &*names : nullptr, codeOffset).list();
    }

    printLabelHex16("excep_length", excep_length);
    CO::newLine();
    {
        BlockScope block("}", FlatLines::Nested, Braces::Nested);
        std::uint32_t at = tableOffset;
        for (const ExceptionTableEntry& entry : exceptionTable) {
            entry.print(pool, at);
            at += 8;
        }
    }

    printNestedAttributes(attributes_count, attributes, attributesOffset);
}

void CodeAttribute::dump() const
{
    dumpHeader();
    CO::writeU2(max_stack);
    CO::writeU2(max_locals);
    CO::writeU4(code_length);
    CO::writeBytes(code, code_length);
    CO::writeU2(excep_length);
    for (const ExceptionTableEntry& entry : exceptionTable)
        entry.dump();
    CO::writeU2(attributes_count);
    dumpAttributes(attributes);
}
