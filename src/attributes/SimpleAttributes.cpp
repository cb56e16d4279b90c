#include "attributes/SimpleAttributes.h"

#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

using CO = ClassOutput;

ExceptionsAttribute::ExceptionsAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    number_of_exceptions = in.readU2();
    readEntries(in, number_of_exceptions, 2, exceptionIndexes, arena, [&] { return in.readU2(); });
}

void ExceptionsAttribute::print(std::uint32_t offset) const
{
    printHeader("// - Exceptions -");
    printLabelHex16("number_of_exceptions", number_of_exceptions);
    CO::newLine();
    const bool named = listingOptions.current();
    std::uint32_t at = bodyOffset(offset) + 2;
    for (std::uint16_t index : exceptionIndexes) {
        CO::toValue();
        CO::printHex16(index);
        if (named)
            endWithComment(classNameAt(pool, index, at));
        else
            CO::newLine();
        at += 2;
    }
}

void ExceptionsAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeU2(number_of_exceptions);
    for (std::uint16_t index : exceptionIndexes)
        sink.writeU2(index);
}

SourceFileAttribute::SourceFileAttribute(ClassInput& in, AttributeHead head, ModelArena&)
    : AttributeInfo(head)
{
    source_file_index = in.readU2();
}

void SourceFileAttribute::print(std::uint32_t offset) const
{
    printHeader("// - SourceFile -");
    printLabelHex16("source_file_index", source_file_index);
    CO::toComment();
    CO::printString("// ");
    CO::printString(utf8At(pool, source_file_index, bodyOffset(offset)));
    CO::newLine();
}

void SourceFileAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeU2(source_file_index);
}

ConstantValueAttribute::ConstantValueAttribute(ClassInput& in, AttributeHead head, ModelArena&)
    : AttributeInfo(head)
{
    constant_value_index = in.readU2();
}

void ConstantValueAttribute::print(std::uint32_t offset) const
{
    printHeader("// - ConstantValue -");
    printLabelHex16("constant_value_index", constant_value_index);
    CO::toComment();
    CO::printString(constantAt(pool, constant_value_index, bodyOffset(offset)));
    CO::newLine();
}

void ConstantValueAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeU2(constant_value_index);
}
