#include "attributes/AttributeInfo.h"

#include "attributes/CodeAttribute.h"
#include "attributes/SimpleAttributes.h"
#include "attributes/TableAttributes.h"
#include "constpool/PoolEntries.h"
#include "driver/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Failure.h"

using CO = ClassOutput;

void AttributeInfo::print() const
{
    fatalStop("internal error - AttributeInfo::print\n", 2);
}

void AttributeInfo::dump() const
{
    fatalStop("internal error - AttributeInfo::dump\n", 2);
}

void AttributeInfo::printHeader(std::string_view comment) const
{
    printLabelHex16("attribute_name", attribute_name);
    CO::toComment();
    CO::printString(comment);
    CO::newLine();
    printLabelHex32("attribute_length", attribute_length);
    CO::newLine();
}

void AttributeInfo::dumpHeader() const
{
    CO::writeU2(attribute_name);
    CO::writeU4(attribute_length);
}

void printLabelHex16(std::string_view label, std::uint16_t value)
{
    CO::toIndent();
    CO::printString(label);
    CO::toValue();
    CO::printHex16(value);
}

void printLabelHex32(std::string_view label, std::uint32_t value)
{
    CO::toIndent();
    CO::printString(label);
    CO::toValue();
    CO::printHex32(value);
}

GenericAttribute::GenericAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool) : AttributeInfo(pool)
{
    attribute_name = nameIndex;
    attribute_length = ClassInput::readU4();
    ClassInput::readBytes(attribute_length, bytes);
}

void GenericAttribute::print() const
{
    const std::string_view name = utf8Text(pool, attribute_name);
    printHeader("// - Generic attribute: '" + std::string(name) + "' -");
    CO::toIndent();
    CO::printHexBytes(bytes.data(), bytes.size(), listingOptions.braced);   // the whole body on one line
    CO::newLine();
}

void GenericAttribute::dump() const
{
    dumpHeader();
    CO::writeBytes(bytes);
}

std::unique_ptr<AttributeInfo> createAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool,
                                               int codeNesting)
{
    const std::string_view name = utf8Text(pool, nameIndex);
    if (name == "Code" && codeNesting < maxCodeNesting)
        return std::make_unique<CodeAttribute>(nameIndex, pool, codeNesting);
    if (name == "SourceFile")
        return std::make_unique<SourceFileAttribute>(nameIndex, pool);
    if (name == "ConstantValue")
        return std::make_unique<ConstantValueAttribute>(nameIndex, pool);
    if (name == "LineNumberTable")
        return std::make_unique<LineNumberTableAttribute>(nameIndex, pool);
    if (name == "Exceptions")
        return std::make_unique<ExceptionsAttribute>(nameIndex, pool);
    if (name == "LocalVariableTable")
        return std::make_unique<LocalVariableTableAttribute>(nameIndex, pool);
    if (name == "InnerClasses")
        return std::make_unique<InnerClassesAttribute>(nameIndex, pool);
    return std::make_unique<GenericAttribute>(nameIndex, pool);
}

void readAttributes(std::uint16_t count, AttributeArray& into, const ConstantPoolArray* pool, int codeNesting)
{
    into.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t nameIndex = ClassInput::readU2();
        into.push_back(createAttribute(nameIndex, pool, codeNesting));
    }
}

void dumpAttributes(const AttributeArray& attributes)
{
    for (const auto& attribute : attributes)
        attribute->dump();
}
