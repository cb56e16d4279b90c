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

ArenaPtr<GenericAttribute> GenericAttribute::create(std::uint16_t nameIndex, const ConstantPoolArray* pool,
                                                   ModelArena& arena)
{
    const std::uint32_t length = ClassInput::readU4();
    void* room = nullptr;
    ClassInput::readRun(length, [&] {
        room = arena.allocate(sizeof(GenericAttribute) + std::size_t{length}, alignof(GenericAttribute));
        return static_cast<std::uint8_t*>(room) + sizeof(GenericAttribute);
    });
    return ArenaPtr<GenericAttribute>(
        std::construct_at(static_cast<GenericAttribute*>(room), Key(), nameIndex, pool, length));
}

GenericAttribute::GenericAttribute(Key, std::uint16_t nameIndex, const ConstantPoolArray* pool, std::uint32_t length)
    : AttributeInfo(pool)
{
    attribute_name = nameIndex;
    attribute_length = length;
}

void GenericAttribute::print() const
{
    const std::string_view name = utf8Text(pool, attribute_name);
    printHeader("// - Generic attribute: '" + std::string(name) + "' -");
    CO::toIndent();
    CO::printHexBytes(bytes().data(), bytes().size(), listingOptions.braced);   // the whole body on one line
    CO::newLine();
}

void GenericAttribute::dump() const
{
    dumpHeader();
    CO::writeBytes(bytes().data(), bytes().size());
}

ArenaPtr<AttributeInfo> createAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool, ModelArena& arena,
                                        int codeNesting)
{
    const std::string_view name = utf8Text(pool, nameIndex);
    if (name == "Code" && codeNesting < maxCodeNesting)
        return arena.make<CodeAttribute>(nameIndex, pool, arena, codeNesting);
    if (name == "SourceFile")
        return arena.make<SourceFileAttribute>(nameIndex, pool);
    if (name == "ConstantValue")
        return arena.make<ConstantValueAttribute>(nameIndex, pool);
    if (name == "LineNumberTable")
        return arena.make<LineNumberTableAttribute>(nameIndex, pool, arena);
    if (name == "Exceptions")
        return arena.make<ExceptionsAttribute>(nameIndex, pool, arena);
    if (name == "LocalVariableTable")
        return arena.make<LocalVariableTableAttribute>(nameIndex, pool, arena);
    if (name == "InnerClasses")
        return arena.make<InnerClassesAttribute>(nameIndex, pool, arena);
    return GenericAttribute::create(nameIndex, pool, arena);
}

void readAttributes(std::uint16_t count, AttributeArray& into, const ConstantPoolArray* pool, ModelArena& arena,
                    int codeNesting)
{
    // An attribute takes at least its name index and length: 6 bytes.
    readEntries(count, 6, into, arena, [&] {
        const std::uint16_t nameIndex = ClassInput::readU2();
        return createAttribute(nameIndex, pool, arena, codeNesting);
    });
}

void dumpAttributes(const AttributeArray& attributes)
{
    for (const auto& attribute : attributes)
        attribute->dump();
}
