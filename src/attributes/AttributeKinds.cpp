#include <algorithm>
#include <string>
#include <utility>

#include "attributes/AttributeInfo.h"
#include "attributes/AttributeLayouts.h"
#include "attributes/Layout.h"
#include "constpool/PoolEntries.h"
#include "core/TextFormat.h"
#include "io/Console.h"
#include "io/Failure.h"

// The kinds of attribute the readings know, and how each is made.
namespace {
// The attributes the readings recognise: the early reading knows the first
// seven, the current reading all of them.
enum Kind : std::uint8_t {
    Code, SourceFile, ConstantValue, LineNumberTable, Exceptions, LocalVariableTable, InnerClasses,
    Signature, SourceDebugExtension, BootstrapMethods, NestHost, NestMembers, PermittedSubclasses, EnclosingMethod,
    MethodParameters, LocalVariableTypeTable, ModulePackages, ModuleMainClass, Deprecated, Synthetic,
    StackMapTable, Record, Module, RuntimeVisibleAnnotations, RuntimeInvisibleAnnotations,
    RuntimeVisibleParameterAnnotations, RuntimeInvisibleParameterAnnotations, RuntimeVisibleTypeAnnotations,
    RuntimeInvisibleTypeAnnotations, AnnotationDefault,
    KindCount, Raw = KindCount
};
constexpr std::size_t earlyKinds = InnerClasses + 1;

// What the reading knows of a kind: its name, whether the attribute keeps
// pointers into its body (code, text, nested bodies: the body must stay in
// the arena), and for the kinds read, listed and written back by a layout,
// the layout (and with it the length of a well-formed body, when that
// follows from a count) and the title.
struct KindRow {
    Kind kind;
    std::string_view name;
    bool keepsBody = false;
    LayoutKind described = {};
};

// One row per kind, in the order of Kind; Raw's row knows nothing.
constexpr KindRow kinds[KindCount + 1] = {
    {Code, "Code", true, {&layouts::code, "// - Code -", true}},
    {SourceFile, "SourceFile", false, {&layouts::sourceFile, "// - SourceFile -"}},
    {ConstantValue, "ConstantValue", false, {&layouts::constantValue, "// - ConstantValue -"}},
    {LineNumberTable, "LineNumberTable", false, {&layouts::lineNumberTable, "// - LineNumberTable -"}},
    {Exceptions, "Exceptions", false, {&layouts::exceptions, "// - Exceptions -"}},
    {LocalVariableTable, "LocalVariableTable", false, {&layouts::localVariableTable, "// - LocalVariableTable -"}},
    {InnerClasses, "InnerClasses", false, {&layouts::innerClasses, "// - InnerClasses -"}},
    {Signature, "Signature", false, {&layouts::signature, "// - Signature -"}},
    {SourceDebugExtension, "SourceDebugExtension", true,
     {&layouts::sourceDebugExtension, "// - SourceDebugExtension -"}},
    {BootstrapMethods, "BootstrapMethods", false, {&layouts::bootstrapMethods, "// - BootstrapMethods -"}},
    {NestHost, "NestHost", false, {&layouts::nestHost, "// - NestHost -"}},
    {NestMembers, "NestMembers", false, {&layouts::nestMembers, "// - NestMembers -"}},
    {PermittedSubclasses, "PermittedSubclasses", false, {&layouts::nestMembers, "// - PermittedSubclasses -"}},
    {EnclosingMethod, "EnclosingMethod", false, {&layouts::enclosingMethod, "// - EnclosingMethod -"}},
    {MethodParameters, "MethodParameters", false, {&layouts::methodParameters, "// - MethodParameters -"}},
    {LocalVariableTypeTable, "LocalVariableTypeTable", false,
     {&layouts::localVariableTypeTable, "// - LocalVariableTypeTable -"}},
    {ModulePackages, "ModulePackages", false, {&layouts::modulePackages, "// - ModulePackages -"}},
    {ModuleMainClass, "ModuleMainClass", false, {&layouts::moduleMainClass, "// - ModuleMainClass -"}},
    {Deprecated, "Deprecated", false, {&layouts::mark, "// - Deprecated -"}},
    {Synthetic, "Synthetic", false, {&layouts::mark, "// - Synthetic -"}},
    {StackMapTable, "StackMapTable", true, {&layouts::stackMapTable, "// - StackMapTable -"}},
    {Record, "Record", true, {&layouts::record, "// - Record -", true}},
    {Module, "Module", true, {&layouts::module, "// - Module -"}},
    {RuntimeVisibleAnnotations, "RuntimeVisibleAnnotations", true,
     {&layouts::annotations, "// - RuntimeVisibleAnnotations -"}},
    {RuntimeInvisibleAnnotations, "RuntimeInvisibleAnnotations", true,
     {&layouts::annotations, "// - RuntimeInvisibleAnnotations -"}},
    {RuntimeVisibleParameterAnnotations, "RuntimeVisibleParameterAnnotations", true,
     {&layouts::parameterAnnotations, "// - RuntimeVisibleParameterAnnotations -"}},
    {RuntimeInvisibleParameterAnnotations, "RuntimeInvisibleParameterAnnotations", true,
     {&layouts::parameterAnnotations, "// - RuntimeInvisibleParameterAnnotations -"}},
    {RuntimeVisibleTypeAnnotations, "RuntimeVisibleTypeAnnotations", true,
     {&layouts::typeAnnotations, "// - RuntimeVisibleTypeAnnotations -"}},
    {RuntimeInvisibleTypeAnnotations, "RuntimeInvisibleTypeAnnotations", true,
     {&layouts::typeAnnotations, "// - RuntimeInvisibleTypeAnnotations -"}},
    {AnnotationDefault, "AnnotationDefault", true, {&layouts::annotationDefault, "// - AnnotationDefault -"}},
    {Raw, ""},
};

// The rows stand in the order of Kind, each with its kind's name but Raw's;
// every kind but Raw is read, listed and written back by its layout and listed under its name as a title; one
// whose parts hold attributes keeps its body. (The layouts are not looked
// at here: with the sanitizers their addresses are not constants.)
constexpr bool kindsInStep()
{
    for (std::size_t i = 0; i <= KindCount; ++i) {
        const KindRow& row = kinds[i];
        const std::string_view title = row.described.title;
        if (row.kind != i || (row.name.empty() != (i == Raw)))
            return false;
        if (title.empty() != (i == Raw) ||
            (row.described.holdsAttributes && !row.keepsBody))
            return false;
        if (!title.empty() && (title.size() != row.name.size() + 7 || !title.starts_with("// - ") ||
                               !title.ends_with(" -") || title.substr(5, row.name.size()) != row.name))
            return false;
    }
    return true;
}
static_assert(kindsInStep(), "the rows of kinds must follow Kind");

// Inline, as every attribute is made through it. `body` is where the body
// is held, for the kinds that keep it.
[[gnu::always_inline]] inline ArenaPtr<AttributeInfo> make(ClassInput& in, Kind kind, AttributeHead head,
                                                           ModelArena& arena, int codeNesting,
                                                           const std::uint8_t* body = nullptr)
{
    const KindRow& row = kinds[kind];
    if (row.described.holdsAttributes)
        return arena.make<NestingLayoutAttribute>(in, head, row.described, body, arena, codeNesting);
    if (!row.described.title.empty())
        return arena.make<LayoutAttribute>(in, head, row.described, row.keepsBody ? body : nullptr, arena,
                                           codeNesting);
    return GenericAttribute::create(in, head, arena);
}

// The first of the kinds up to the index sequence's end that `name` names,
// each tested with its name known at compile time.
template <std::size_t... I>
Kind kindNamed(std::string_view name, std::index_sequence<I...>)
{
    Kind found = Raw;
    static_cast<void>(((kinds[I].name == name && (found = static_cast<Kind>(I), true)) || ...));
    return found;
}

// The kind the name selects, or Raw. An attribute that holds attributes
// ("Code", "Record") nested too deep is held raw.
template <std::size_t known>
Kind findKind(std::string_view name, int codeNesting)
{
    const Kind kind = kindNamed(name, std::make_index_sequence<known>());
    return (kind == Code || kind == Record) && codeNesting >= maxCodeNesting ? Raw : kind;
}

// Why an attribute's body was kept raw, and where in the file the fault is.
struct Damage {
    std::string why;
    std::uint32_t offset = 0;
};

void reportDamaged(AttributeHead head, const Damage& damage)
{
    Console* console = head.pool ? head.pool->console() : nullptr;
    if (!console || !console->pending(Report::DamagedAttribute))
        return;
    std::string report = "attribute ";
    report += utf8Text(head.pool, head.nameIndex);
    report += ' ';
    report += damage.why;
    report += "; listed as raw bytes with ";
    report += marker;
    report += " (at offset 0x";
    report += text::upperHex(damage.offset, 4);
    report += ")\n";
    console->reportOnce(Report::DamagedAttribute, report);
}

// The attribute parsed within its body, or null, with why in `damage`, when
// its contents do not fill exactly the body or do not follow its layout.
ArenaPtr<AttributeInfo> parseWithin(const ClassInput& in, Kind kind, AttributeHead head, const std::uint8_t* body,
                                    std::uint32_t bodyOffset, ModelArena& arena, int codeNesting, Damage& damage)
{
    const auto length = [&] { return "attribute_length 0x" + text::upperHex(head.length, 8); };
    ClassInput window = in.window({body, head.length}, bodyOffset);
    try {
        ArenaPtr<AttributeInfo> parsed = make(window, kind, head, arena, codeNesting, body);
        if (window.usedUp())
            return parsed;
        const std::uint32_t end = window.bytesRead();
        const std::uint32_t left = bodyOffset + head.length - end;
        damage = {"ends " + std::to_string(left) + (left == 1 ? " byte" : " bytes") + " before the end that its " +
                      length() + " gives",
                  end};
    } catch (const ClassInput::PastWindow&) {
        damage = {"needs more than the " + std::to_string(head.length) + " bytes that its " + length() + " gives",
                  bodyOffset - 4};
    } catch (const LayoutFault& fault) {
        damage = {fault.reason, fault.offset};
    }
    return nullptr;
}

// True when the body about to be read has the length that its layout and
// its count give, which the input shows without reading: then its fields
// take exactly its length, and it can be read without a window (and its body
// not kept, so a kind that keeps its body never is).
bool hasItsLength(const ClassInput& in, Kind kind, std::uint32_t length)
{
    const KindRow& row = kinds[kind];
    if (!row.described.layout || row.keepsBody)
        return false;
    const LengthRule rule = row.described.layout->length;
    if (!rule.known)
        return false;
    std::uint64_t entries = 1;
    if (rule.countBytes != 0) {
        const std::uint8_t* count = in.peek(rule.countBytes);
        if (!count)
            return false;
        entries = rule.countBytes == 1 ? count[0] : static_cast<std::uint32_t>(count[0] << 8 | count[1]);
    }
    return length == rule.countBytes + entries * rule.entryBytes;
}

// The current reading: the body is read whole, then parsed within it. A body
// that the attribute does not keep is parsed where the input holds it, when
// it can be, and copied only if it turns out damaged.
[[gnu::always_inline]] inline ArenaPtr<AttributeInfo> createBounded(ClassInput& in, std::uint16_t nameIndex, const ConstantPoolArray* pool,
                                      ModelArena& arena, int codeNesting)
{
    const Kind kind = [&] {
        LookupSite site(pool, in.bytesRead() - 2, nameIndex, "a Utf8 entry");
        return findKind<KindCount>(utf8Text(pool, nameIndex), codeNesting);
    }();
    const AttributeHead head{nameIndex, in.readU4(), pool};
    if (kind == Raw && !in.inWindow())
        return GenericAttribute::create(in, head, arena);
    const std::uint32_t bodyOffset = in.bytesRead();
    if (hasItsLength(in, kind, head.length)) {
        ArenaPtr<AttributeInfo> parsed = make(in, kind, head, arena, codeNesting);
        if (in.bytesRead() - bodyOffset != head.length)
            throw FailureMessage{"internal error - " + std::string(kinds[kind].name) + " read past its length"};
        return parsed;
    }
    if (kind != Raw && !kinds[kind].keepsBody) {
        if (const std::uint8_t* buffered = in.takeBuffered(head.length)) {
            Damage damage;
            if (ArenaPtr<AttributeInfo> parsed =
                    parseWithin(in, kind, head, buffered, bodyOffset, arena, codeNesting, damage))
                return parsed;
            reportDamaged(head, damage);
            std::uint8_t* copy = head.length ? arena.allocateBytes(head.length) : nullptr;
            std::copy_n(buffered, head.length, copy);
            return arena.make<RawAttribute>(head, copy, true);
        }
    }
    const std::uint8_t* body =
        in.readInPlace(head.length, [&] { return head.length ? arena.allocateBytes(head.length) : nullptr; });
    if (kind == Raw)
        return arena.make<RawAttribute>(head, body, false);
    Damage damage;
    if (ArenaPtr<AttributeInfo> parsed = parseWithin(in, kind, head, body, bodyOffset, arena, codeNesting, damage))
        return parsed;
    reportDamaged(head, damage);
    return arena.make<RawAttribute>(head, body, true);
}
}

ArenaPtr<AttributeInfo> createAttribute(ClassInput& in, std::uint16_t nameIndex, const ConstantPoolArray* pool,
                                        ModelArena& arena, int codeNesting)
{
    if (in.current())
        return createBounded(in, nameIndex, pool, arena, codeNesting);
    const Kind kind = findKind<earlyKinds>(utf8Text(pool, nameIndex), codeNesting);
    return make(in, kind, AttributeHead{nameIndex, in.readU4(), pool}, arena, codeNesting);
}

void readAttributes(ClassInput& in, std::uint16_t count, AttributeArray& into, const ConstantPoolArray* pool,
                    ModelArena& arena, int codeNesting)
{
    // An attribute takes at least its name index and length: 6 bytes.
    readEntries(in, count, 6, into, arena, [&] {
        const std::uint16_t nameIndex = in.readU2();
        return createAttribute(in, nameIndex, pool, arena, codeNesting);
    });
}

const LayoutKind* layoutKindNamed(std::string_view name)
{
    const Kind kind = kindNamed(name, std::make_index_sequence<KindCount>());
    return kind == Raw ? nullptr : &kinds[kind].described;
}
