#include "attributes/AttributeInfo.h"

#include "attributes/CodeAttribute.h"
#include "attributes/IndexAttributes.h"
#include "attributes/SimpleAttributes.h"
#include "attributes/TableAttributes.h"
#include "constpool/PoolEntries.h"
#include "driver/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/TextFormat.h"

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

void endWithComment(std::string_view comment)
{
    CO::toComment();
    CO::printString(comment);
    CO::newLine();
}

void printRawBody(std::span<const std::uint8_t> bytes)
{
    CO::toIndent();
    CO::printHexBytes(bytes.data(), bytes.size(), listingOptions.braced);   // the whole body on one line
    CO::newLine();
}

ArenaPtr<GenericAttribute> GenericAttribute::create(const AttributeHead& head, ModelArena& arena)
{
    void* room = nullptr;
    ClassInput::readRun(head.length, [&] {
        room = arena.allocate(sizeof(GenericAttribute) + std::size_t{head.length}, alignof(GenericAttribute));
        return static_cast<std::uint8_t*>(room) + sizeof(GenericAttribute);
    });
    return ArenaPtr<GenericAttribute>(std::construct_at(static_cast<GenericAttribute*>(room), Key(), head));
}

void GenericAttribute::print() const
{
    const std::string_view name = utf8Text(pool, attribute_name);
    printHeader("// - Generic attribute: '" + std::string(name) + "' -");
    printRawBody(bytes());
}

void GenericAttribute::dump() const
{
    dumpHeader();
    CO::writeBytes(bytes().data(), bytes().size());
}

void RawAttribute::print() const
{
    const std::string name(utf8Text(pool, attribute_name));
    if (damaged)
        printHeader("// - " + name + " - " + std::string(marker));
    else
        printHeader("// - Generic attribute: '" + name + "' -");
    printRawBody(bytes());
}

void RawAttribute::dump() const
{
    dumpHeader();
    CO::writeBytes(body, attribute_length);
}

namespace {
using MakeAttribute = ArenaPtr<AttributeInfo> (*)(const AttributeHead&, ModelArena&, int codeNesting);

struct AttributeKind {
    std::string_view name;
    MakeAttribute make;
};

template <class T>
ArenaPtr<AttributeInfo> make(const AttributeHead& head, ModelArena& arena, int)
{
    return arena.make<T>(head, arena);
}

template <const FieldsShape& shape>
ArenaPtr<AttributeInfo> makeFields(const AttributeHead& head, ModelArena& arena, int)
{
    return arena.make<IndexFieldsAttribute>(head, shape);
}

template <const ListShape& shape>
ArenaPtr<AttributeInfo> makeList(const AttributeHead& head, ModelArena& arena, int)
{
    return arena.make<IndexListAttribute>(head, arena, shape);
}

ArenaPtr<AttributeInfo> makeCode(const AttributeHead& head, ModelArena& arena, int codeNesting)
{
    return arena.make<CodeAttribute>(head, arena, codeNesting);
}

using IC = IndexComment;
constexpr FieldsShape signatureShape{"// - Signature -", 1, {{{"signature_index", IC::Utf8}}}};
constexpr FieldsShape nestHostShape{"// - NestHost -", 1, {{{"host_class_index", IC::ClassName}}}};
constexpr FieldsShape mainClassShape{"// - ModuleMainClass -", 1, {{{"main_class_index", IC::ClassName}}}};
// Method index 0: the class is not enclosed by a method.
constexpr FieldsShape enclosingMethodShape{
    "// - EnclosingMethod -", 2, {{{"class_index", IC::ClassName}, {"method_index", IC::Constant, true}}}};
constexpr FieldsShape deprecatedShape{"// - Deprecated -", 0, {}};
constexpr FieldsShape syntheticShape{"// - Synthetic -", 0, {}};
constexpr ListShape nestMembersShape{"// - NestMembers -", "number_of_classes", IC::ClassName};
constexpr ListShape permittedShape{"// - PermittedSubclasses -", "number_of_classes", IC::ClassName};
constexpr ListShape packagesShape{"// - ModulePackages -", "package_count", IC::Constant};

// The early reading knows the first seven; the current reading all of them.
constexpr std::size_t earlyKinds = 7;
constexpr AttributeKind kinds[] = {
    {"Code", makeCode},
    {"SourceFile", make<SourceFileAttribute>},
    {"ConstantValue", make<ConstantValueAttribute>},
    {"LineNumberTable", make<LineNumberTableAttribute>},
    {"Exceptions", make<ExceptionsAttribute>},
    {"LocalVariableTable", make<LocalVariableTableAttribute>},
    {"InnerClasses", make<InnerClassesAttribute>},
    {"Signature", makeFields<signatureShape>},
    {"SourceDebugExtension", make<SourceDebugExtensionAttribute>},
    {"BootstrapMethods", make<BootstrapMethodsAttribute>},
    {"NestHost", makeFields<nestHostShape>},
    {"NestMembers", makeList<nestMembersShape>},
    {"PermittedSubclasses", makeList<permittedShape>},
    {"EnclosingMethod", makeFields<enclosingMethodShape>},
    {"MethodParameters", make<MethodParametersAttribute>},
    {"LocalVariableTypeTable", make<LocalVariableTypeTableAttribute>},
    {"ModulePackages", makeList<packagesShape>},
    {"ModuleMainClass", makeFields<mainClassShape>},
    {"Deprecated", makeFields<deprecatedShape>},
    {"Synthetic", makeFields<syntheticShape>},
};

// The kind the name selects; null for an attribute held as raw bytes. A
// "Code" nested too deep is one of those.
const AttributeKind* findKind(std::string_view name, int codeNesting)
{
    const std::size_t known = listingOptions.current() ? std::size(kinds) : earlyKinds;
    for (std::size_t i = 0; i < known; ++i) {
        if (kinds[i].name == name)
            return i == 0 && codeNesting >= maxCodeNesting ? nullptr : &kinds[i];
    }
    return nullptr;
}

void reportDamaged(const AttributeHead& head, std::uint32_t offset)
{
    if (!Console::pending(Report::DamagedAttribute))
        return;
    std::string report = "attribute ";
    report += utf8Text(head.pool, head.nameIndex);
    report += " at offset 0x";
    report += text::lowerHex(offset);
    report += " does not fill its length exactly - listed as raw bytes at '? <--'\n";
    Console::reportOnce(Report::DamagedAttribute, report);
}

// The attribute parsed within its body, or null when its contents do not
// fill exactly the body.
ArenaPtr<AttributeInfo> parseWithin(const AttributeKind& kind, const AttributeHead& head, const std::uint8_t* body,
                                    std::uint32_t bodyOffset, ModelArena& arena, int codeNesting)
{
    ClassInput::Window window({body, head.length}, bodyOffset);
    try {
        ArenaPtr<AttributeInfo> parsed = kind.make(head, arena, codeNesting);
        if (window.usedUp())
            return parsed;
    } catch (const ClassInput::PastWindow&) {
    }
    return nullptr;
}

// The current reading: the body is read whole, then parsed within it.
ArenaPtr<AttributeInfo> readBounded(const AttributeKind* kind, const AttributeHead& head, ModelArena& arena,
                                    int codeNesting)
{
    if (!kind && !ClassInput::inWindow())
        return GenericAttribute::create(head, arena);
    const std::uint32_t bodyOffset = ClassInput::bytesRead();
    const std::uint8_t* body =
        ClassInput::readInPlace(head.length, [&] { return head.length ? arena.allocateBytes(head.length) : nullptr; });
    if (!kind)
        return arena.make<RawAttribute>(head, body, false);
    if (ArenaPtr<AttributeInfo> parsed = parseWithin(*kind, head, body, bodyOffset, arena, codeNesting))
        return parsed;
    reportDamaged(head, bodyOffset - 6);
    return arena.make<RawAttribute>(head, body, true);
}
}

ArenaPtr<AttributeInfo> createAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool, ModelArena& arena,
                                        int codeNesting)
{
    const AttributeKind* kind = findKind(utf8Text(pool, nameIndex), codeNesting);
    const AttributeHead head{nameIndex, ClassInput::readU4(), pool};
    if (listingOptions.current())
        return readBounded(kind, head, arena, codeNesting);
    if (kind)
        return kind->make(head, arena, codeNesting);
    return GenericAttribute::create(head, arena);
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
