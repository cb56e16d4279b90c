#include "attributes/SimpleAttributes.h"

#include "constpool/PoolEntries.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"

using CO = ClassOutput;

ExceptionsAttribute::ExceptionsAttribute(AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    number_of_exceptions = ClassInput::readU2();
    readEntries(number_of_exceptions, 2, exceptionIndexes, arena, [] { return ClassInput::readU2(); });
}

void ExceptionsAttribute::print() const
{
    printHeader("// - Exceptions -");
    printLabelHex16("number_of_exceptions", number_of_exceptions);
    CO::newLine();
    for (std::uint16_t index : exceptionIndexes) {
        CO::toValue();
        CO::printHex16(index);
        CO::newLine();
    }
}

void ExceptionsAttribute::dump() const
{
    dumpHeader();
    CO::writeU2(number_of_exceptions);
    for (std::uint16_t index : exceptionIndexes)
        CO::writeU2(index);
}

SourceFileAttribute::SourceFileAttribute(AttributeHead head, ModelArena&)
    : AttributeInfo(head)
{
    source_file_index = ClassInput::readU2();
}

void SourceFileAttribute::print() const
{
    printHeader("// - SourceFile -");
    printLabelHex16("source_file_index", source_file_index);
    CO::toComment();
    CO::printString("// ");
    CO::printString(utf8Text(pool, source_file_index));
    CO::newLine();
}

void SourceFileAttribute::dump() const
{
    dumpHeader();
    CO::writeU2(source_file_index);
}

ConstantValueAttribute::ConstantValueAttribute(AttributeHead head, ModelArena&)
    : AttributeInfo(head)
{
    constant_value_index = ClassInput::readU2();
}

void ConstantValueAttribute::print() const
{
    printHeader("// - ConstantValue -");
    printLabelHex16("constant_value_index", constant_value_index);
    CO::toComment();
    CO::printString(poolEntry(pool, constant_value_index).getVirtualConstant());
    CO::newLine();
}

void ConstantValueAttribute::dump() const
{
    dumpHeader();
    CO::writeU2(constant_value_index);
}
