#include "attributes/CodeAttribute.h"

#include "attributes/TableAttributes.h"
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

void ExceptionTableEntry::print(int indent) const
{
    printLabelHex16(indent, "start_pc ", start_pc);
    CO::newLine();
    printLabelHex16(indent, "end_pc ", end_pc);
    CO::newLine();
    printLabelHex16(indent, "handler_pc ", handler_pc);
    CO::newLine();
    printLabelHex16(indent, "catch_type ", catch_type);
    CO::newLine();
}

void ExceptionTableEntry::dump() const
{
    CO::writeU2(start_pc);
    CO::writeU2(end_pc);
    CO::writeU2(handler_pc);
    CO::writeU2(catch_type);
}

CodeAttribute::CodeAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool, int codeNesting)
    : AttributeInfo(pool)
{
    attribute_name = nameIndex;
    attribute_length = ClassInput::readU4();
    max_stack = ClassInput::readU2();
    max_locals = ClassInput::readU2();
    code_length = ClassInput::readU4();
    ClassInput::readBytes(code_length, code);
    excep_length = ClassInput::readU2();
    for (std::uint32_t i = 0; i < excep_length; ++i) {
        ExceptionTableEntry entry;
        entry.read();
        exceptionTable.push_back(entry);
    }
    attributes_count = ClassInput::readU2();
    for (std::uint32_t i = 0; i < attributes_count; ++i) {
        std::uint16_t index = ClassInput::readU2();
        attributes.push_back(createAttribute(index, pool, codeNesting + 1));
        if (utf8Text(pool, index) == "LocalVariableTable")
            localVariableTable = dynamic_cast<const LocalVariableTableAttribute*>(attributes.back().get());
    }
}

void CodeAttribute::print(int indent) const
{
    const bool braced = listingOptions.braced;
    const int content = braced ? indent + 4 : indent + 2;
    auto brace = [&](const char* text) {
        if (!braced)
            return;
        CO::padTo(indent + 2);
        CO::printString(text);
        CO::newLine();
    };

    printHeader(indent, "// - Code -");
    printLabelHex16(indent, "max_stack", max_stack);
    CO::newLine();
    printLabelHex16(indent, "max_locals", max_locals);
    CO::newLine();
    CO::padTo(indent);
    CO::printString("code_length");
    CO::padTo(26);
    CO::printHex32(code_length);
    CO::newLine();

    brace("{");
    listCode(content);
    brace("}");

    printLabelHex16(indent, "excep_length", excep_length);
    CO::newLine();
    brace("{");
    for (const ExceptionTableEntry& entry : exceptionTable)
        entry.print(content);
    brace("}");

    if (braced) {
        CO::padTo(indent);
        CO::printString("attributes [");
        CO::padTo(26);
        CO::printHex16(attributes_count);
        CO::printString("] =");
    } else {
        printLabelHex16(indent, "attributes_count", attributes_count);
    }
    CO::newLine();
    brace("{");
    for (const auto& attribute : attributes)
        attribute->print(content);
    brace("}");
}

void CodeAttribute::dump() const
{
    dumpHeader();
    CO::writeU2(max_stack);
    CO::writeU2(max_locals);
    CO::writeU4(code_length);
    CO::writeBytes(code);
    CO::writeU2(excep_length);
    for (const ExceptionTableEntry& entry : exceptionTable)
        entry.dump();
    CO::writeU2(attributes_count);
    dumpAttributes(attributes);
}
