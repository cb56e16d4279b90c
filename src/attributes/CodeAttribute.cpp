#include "attributes/CodeAttribute.h"

#include <optional>

#include "attributes/TableAttributes.h"
#include "bytecode/CodeListing.h"
#include "constpool/PoolEntries.h"
#include "driver/ListingOptions.h"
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

void ExceptionTableEntry::print() const
{
    printLabelHex16("start_pc ", start_pc);
    CO::newLine();
    printLabelHex16("end_pc ", end_pc);
    CO::newLine();
    printLabelHex16("handler_pc ", handler_pc);
    CO::newLine();
    printLabelHex16("catch_type ", catch_type);
    CO::newLine();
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

void CodeAttribute::print() const
{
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
            names.emplace(pool, localVariableTable->ranges());
        CodeListing(codeBytes(), pool, names ? &*names : nullptr).list();
    }

    printLabelHex16("excep_length", excep_length);
    CO::newLine();
    {
        BlockScope block("}", FlatLines::Nested, Braces::Nested);
        for (const ExceptionTableEntry& entry : exceptionTable)
            entry.print();
    }

    printNestedAttributes(attributes_count, attributes);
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
