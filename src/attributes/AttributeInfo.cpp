#include "attributes/AttributeInfo.h"

#include "constpool/PoolEntries.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Failure.h"

void AttributeInfo::print(ClassOutput& out, std::uint32_t) const
{
    fatalStop(out.console(), "internal error - AttributeInfo::print\n", 2);
}

void AttributeInfo::dump(CodeSink& sink) const
{
    fatalStop(sink.console(), "internal error - AttributeInfo::dump\n", 2);
}

// Both lines written at once into the listing's buffer: every attribute
// starts with them.
void AttributeInfo::printHeader(ClassOutput& out, std::string_view comment) const
{
    ListingLine line(out);
    printHeader(line, comment);
}

void AttributeInfo::printHeader(ListingLine& line, std::string_view comment) const
{
    startHeader(line);
    line.text(comment);
    endHeader(line);
}

void AttributeInfo::startHeader(ListingLine& line) const
{
    lineLabelHex(line, "attribute_name", attribute_name, 4);
    line.toComment();
}

void AttributeInfo::endHeader(ListingLine& line) const
{
    line.newLine();
    lineLabelHex(line, "attribute_length", attribute_length, 8);
    line.newLine();
}

// The title of an attribute listed raw, written in pieces: no text is made
// for it.
void AttributeInfo::printRawHeader(ClassOutput& out, std::string_view before, std::string_view after) const
{
    const std::string_view name = utf8Text(pool, attribute_name);
    ListingLine line(out);
    startHeader(line);
    line.text(before);
    line.text(name);
    line.text(after);
    endHeader(line);
}

// In one write: every attribute starts with it.
void AttributeInfo::dumpHeader(CodeSink& sink) const
{
    const std::uint8_t header[6] = {
        static_cast<std::uint8_t>(attribute_name >> 8),    static_cast<std::uint8_t>(attribute_name),
        static_cast<std::uint8_t>(attribute_length >> 24), static_cast<std::uint8_t>(attribute_length >> 16),
        static_cast<std::uint8_t>(attribute_length >> 8),  static_cast<std::uint8_t>(attribute_length),
    };
    sink.writeBytes(header, sizeof header);
}

void printLabelHex16(ClassOutput& out, std::string_view label, std::uint16_t value)
{
    out.toIndent();
    out.printString(label);
    out.toValue();
    out.printHex16(value);
}

void printLabelHex32(ClassOutput& out, std::string_view label, std::uint32_t value)
{
    out.toIndent();
    out.printString(label);
    out.toValue();
    out.printHex32(value);
}

void printLabelDecimal(ClassOutput& out, std::string_view label, std::uint16_t value)
{
    printLabelHex16(out, label, value);
    out.toComment();
    out.printDec16(value);
    out.newLine();
}

std::string utf8At(const ConstantPoolArray* pool, std::uint16_t index, std::uint32_t offset)
{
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

void endWithComment(ClassOutput& out, std::string_view comment)
{
    out.toComment();
    out.printString(comment);
    out.newLine();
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
    in.readRun(head.length, [&] {
        room = arena.allocate(sizeof(GenericAttribute) + std::size_t{head.length}, alignof(GenericAttribute));
        return static_cast<std::uint8_t*>(room) + sizeof(GenericAttribute);
    });
    return ArenaPtr<GenericAttribute>(std::construct_at(static_cast<GenericAttribute*>(room), Key(), head));
}

void GenericAttribute::print(ClassOutput& out, std::uint32_t) const
{
    printRawHeader(out, "// - Generic attribute: '", "' -");
    printRawBody(out, bytes());
}

void GenericAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeBytes(bytes().data(), bytes().size());
}

void RawAttribute::print(ClassOutput& out, std::uint32_t) const
{
    if (damaged)
        printHeader(out, "// - " + std::string(utf8Text(pool, attribute_name)) + " - " + std::string(marker));
    else
        printRawHeader(out, "// - Generic attribute: '", "' -");
    printRawBody(out, bytes());
}

void RawAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeBytes(body, attribute_length);
}

void printAttributeList(ClassOutput& out, const AttributeArray& attributes, std::uint32_t offset)
{
    for (const auto& attribute : attributes) {
        attribute->print(out, offset);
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
    BlockScope block(out, "}", FlatLines::Nested, Braces::Nested);
    printAttributeList(out, nested, offset + 2);
}

void dumpAttributes(CodeSink& sink, const AttributeArray& attributes)
{
    for (const auto& attribute : attributes)
        attribute->dump(sink);
}
