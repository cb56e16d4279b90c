/*
 * Holds what attributes of different kinds share: lookups that turn a pool index into text for a
 * comment, the reading of an unrecognised attribute, and the walks that list or write back an
 * array of attributes. The listing walks carry a file offset along from attribute to attribute,
 * since the lookups below them need to know where an index stands.
 */
#include "attributes/AttributeInfo.h"

#include "constpool/PoolEntries.h"
#include "io/ClassOutput.h"

void printLabelHex16(ClassOutput& out, std::string_view label, std::uint16_t value)
{
    out.toIndent();
    out.printString(label);
    out.toValue();
    out.printHex16(value);
}

std::string utf8At(const ConstantPoolArray* pool, std::uint16_t index, std::uint32_t offset)
{
    // A named local, so that it lives until the lookup in the return statement is done; the other
    // lookups here rely on the same.
    LookupSite site(pool, offset, index, "a Utf8 entry");
    return std::string(utf8Text(pool, index));
}

std::string classNameAt(const ConstantPoolArray* pool, std::uint16_t index, std::uint32_t offset)
{
    LookupSite site(pool, offset, index, "a Class entry");
    return poolEntry(pool, index).getClassName();
}

std::string constantAt(const ConstantPoolArray* pool, std::uint16_t index, std::uint32_t offset)
{
    LookupSite site(pool, offset, index);
    return poolEntry(pool, index).getVirtualConstant();
}

std::string indexComment(const ConstantPoolArray* pool, IndexComment comment, std::uint16_t index,
                         std::uint32_t offset)
{
    switch (comment) {
    case IndexComment::ClassName: return classNameAt(pool, index, offset);
    case IndexComment::Utf8: return utf8At(pool, index, offset);
    case IndexComment::Constant: return constantAt(pool, index, offset);
    case IndexComment::None: break;
    }
    return {};
}

void printRawBody(ClassOutput& out, std::span<const std::uint8_t> bytes)
{
    out.toIndent();
    out.printHexBytes(bytes.data(), bytes.size(), out.braced());   // the whole body on one line
    out.newLine();
}

ArenaPtr<GenericAttribute> GenericAttribute::create(ClassInput& in, AttributeHead head, ModelArena& arena)
{
    void* room = nullptr;
    // The callback makes one room for header and body and points the read just behind the header,
    // where bytes() looks for it. The object is constructed only after the read, so if that
    // throws, no attribute has come into being.
    in.readRun(head.length, [&] {
        room = arena.allocate(sizeof(GenericAttribute) + std::size_t{head.length}, alignof(GenericAttribute));
        return static_cast<std::uint8_t*>(room) + sizeof(GenericAttribute);
    });
    return ArenaPtr<GenericAttribute>(std::construct_at(static_cast<GenericAttribute*>(room), Key(), head));
}

void printAttributeList(ClassOutput& out, const AttributeArray& attributes, std::uint32_t offset)
{
    for (const auto& attribute : attributes) {
        printAttribute(out, *attribute, offset);
        // An attribute takes 2 bytes for its name index, 4 for its length, and its body: one at
        // 100 with a length of 4 puts the next at 110.
        offset += 6 + attribute->attribute_length;
    }
}

void printNestedAttributes(ClassOutput& out, std::uint16_t count, const AttributeArray& nested, std::uint32_t offset)
{
    if (out.braced()) {
        out.toIndent();
        out.printString("attributes [");
        out.toValue();
        out.printHex16(count);
        out.printString("] =");
    } else {
        printLabelHex16(out, "attributes_count", count);
    }
    out.newLine();
    // Stays open to the end of the function, so the block closes only after the attributes are
    // listed. They begin 2 bytes past the offset, behind their count.
    BlockScope block(out, "}", FlatLines::Nested, Braces::Nested);
    printAttributeList(out, nested, offset + 2);
}

void dumpAttributes(CodeSink& sink, const AttributeArray& attributes)
{
    // Writes the attributes alone, in array order, with no count before them.
    for (const auto& attribute : attributes)
        dumpAttribute(sink, *attribute);
}
