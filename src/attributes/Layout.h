#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "attributes/AttributeInfo.h"

// Attributes described by their layout rather than written by hand: a
// layout is a series of parts, each a field, a counted table of records, a
// tagged union, a nested layout, a count of attributes or a run of bytes.
// One walk over the layout reads a body (checking that it follows the
// layout and fills its length), another lists it and a third writes it back.

// What the comment after a field shows.
enum class Says : std::uint8_t {
    Nothing,
    ClassName,      // the class an index names
    Utf8,           // the text an index names
    Constant,       // the entry an index names, described
    OptionalUtf8,   // the text an index names; index 0 names none
    OptionalClassName,  // the same for a class
    OptionalConstant,   // the same for an entry
    SlashedUtf8,    // the text an index names, after "// "
    CurrentClassName,   // in the current reading only, the class an index names
    ModuleFlags,    // the words of a flag field, by what it belongs to
    RequiresFlags,
    ExportsFlags,
    // The words of a flag field, always as a comment, even when there are none.
    InnerClassFlags,
    ParameterFlags,
    FrameDelta,     // the code offset that a frame's offset delta stands for
    Decimal,        // the value in decimal: a code offset or length
    CurrentDecimal, // in the current reading only, the value in decimal
    // The Integer entry an index names, as a value of the narrower type:
    // true or false, a quoted character, a signed byte or short; described
    // as any entry when it is not one or its value does not fit the type.
    BooleanValue,
    CharValue,
    ByteValue,
    ShortValue,
    // In the current reading only, the class a handler catches: "any" for 0.
    CaughtClass,
    // How a run of bytes is listed: as a raw body is, on one line; as
    // instructions, in a block of their own; or as a raw body and, when
    // the bytes are listable text, its lines as comments.
    RawBytes,
    Instructions,
    TextLines,
};

struct Layout;
struct Case;

// How a part of the class page is listed: the class header and the member
// records (classfile/ClassLayouts.h, which names the forms) have forms of
// their own. The attributes' parts leave it at its default, and their walks
// never read it.
enum class PageForm : std::uint8_t;

// A table's records stand under its count line, one level deeper; a list's
// stand at the level of its count line.
// A run of bytes is counted, or of width 0 the rest of the body.
enum class PartKind : std::uint8_t { Field, Table, List, Union, Nested, Attributes, Bytes };

// One part of a layout. `width` is the bytes of a field, of a table's or the
// attributes' count, or of a union's tag; a table of width 0 takes its count
// from the tag of the union it is in, less its case's base. A field with no
// label is listed as its value alone, at the value column.
struct Part {
    PartKind kind;
    std::string_view label;
    std::uint8_t width = 2;
    Says says = Says::Nothing;
    const Layout* inner = nullptr;       // a table's record, or the layout nested
    std::span<const Case> cases = {};    // a union's cases
    PageForm page{};                     // its form on the class page
    bool block = false;                  // a table's records in a block of their own (Code's)
};

// The tags a case of a union takes, its name, and what follows the tag.
struct Case {
    std::uint8_t first;
    std::uint8_t last;
    std::string_view name;
    const Layout* layout = nullptr;   // null: nothing follows the tag
    std::uint8_t base = 0;            // the tag less `base` is a count or a delta
    bool impliesDelta = false;        // the tag less `base` is the frame's offset delta
};

// How long every body that follows a layout is, when its length follows
// from a count: a count of `countBytes` (none for a fixed size) and then
// that many entries of `entryBytes`. Not known for a layout of more than one
// count, or of records that are not fixed fields.
struct LengthRule {
    std::uint8_t countBytes = 0;
    std::uint8_t entryBytes = 0;
    bool known = false;
    // The body is a run of bytes, the whole of it: its length is the
    // attribute's (which the readings check, so `known` stays false).
    bool wholeRun = false;
};

struct Layout {
    std::span<const Part> parts;
    LengthRule length = {};   // set for the layouts of attributes, by topLayout
};

namespace layout_rules {
// The bytes of the parts when they are all fields, or -1.
constexpr int fieldBytes(std::span<const Part> parts)
{
    int bytes = 0;
    for (const Part& part : parts) {
        if (part.kind != PartKind::Field)
            return -1;
        bytes += part.width;
    }
    return bytes;
}

constexpr LengthRule lengthRule(std::span<const Part> parts)
{
    if (const int bytes = fieldBytes(parts); bytes >= 0)
        return {0, static_cast<std::uint8_t>(bytes), true};
    if (parts.size() == 1 && parts[0].kind == PartKind::Bytes && parts[0].width == 0)
        return {0, 0, false, true};
    if (parts.size() != 1 || (parts[0].kind != PartKind::Table && parts[0].kind != PartKind::List) ||
        parts[0].width == 0)
        return {};
    if (const int bytes = fieldBytes(parts[0].inner->parts); bytes >= 0)
        return {parts[0].width, static_cast<std::uint8_t>(bytes), true};
    return {};
}
}  // namespace layout_rules

// The layout of an attribute's body, with the length rule its parts give.
// Where it is made, every layout its parts point to must be defined.
constexpr Layout topLayout(std::span<const Part> parts)
{
    return {parts, layout_rules::lengthRule(parts)};
}

// How deep tagged values may nest (an element value in an array, an
// annotation in an element value): each case of a union that holds a layout
// is a level. A body that nests deeper is held raw, so that neither reading
// nor listing recurses without bound.
inline constexpr int maxValueNesting = 64;

// Why a body does not follow its layout, when it is not that it ends early.
struct LayoutFault {
    std::string reason;
    std::uint32_t offset;   // where the value at fault stands in the file
};

// A kind of attribute read, listed and written back by a layout: the layout,
// the title the kind is listed under, and whether its parts hold attributes.
struct LayoutKind {
    const Layout* layout = nullptr;
    std::string_view title = {};
    bool holdsAttributes = false;
};

// The kind of the current reading that `name` names; null for a name it
// does not know (an attribute of that name is held raw).
const LayoutKind* layoutKindNamed(std::string_view name);

// An attribute's body as the jobs walk it, whatever its form: the layout it
// follows, where it is kept, and the lists of attributes its parts hold.
struct WalkedBody {
    const Layout& layout;
    const std::uint8_t* body;
    const std::uint8_t* end;                 // where a run that is the rest of the body ends
    const AttributeArray* lists = nullptr;   // the first of them
    bool attributesInBody = true;            // whether their bytes stand in the body
};
namespace layouts {
extern const Layout rawBody;   // a body held raw, of any name: its bytes
}
// Inline, as every job over every attribute starts with it.
inline WalkedBody walkedBody(const AttributeInfo& attribute);
// The values of the fields, in the order the layout walks them.
std::vector<std::uint32_t> fieldValues(const WalkedBody& walked);
// Where the first attribute of the `list`th list the parts hold stands,
// counted from the start of the body.
std::uint32_t listOffset(const WalkedBody& walked, std::size_t list);

// An attribute described by a layout. Its body is kept as it was read and
// listed and written back part by part; the attributes it holds are made,
// listed and written back as anywhere else.
class LayoutAttribute : public AttributeInfo {
public:
    // Reads the body through the input and throws LayoutFault where it does
    // not follow the layout. `body`: where the input holds the body, kept
    // for as long as the attribute lives; null when it is not kept there,
    // and then the values read are kept as they are taken, apart from the
    // attributes a layout holds (which needs a NestingLayoutAttribute).
    LayoutAttribute(ClassInput& in, AttributeHead head, const LayoutKind& kind, const std::uint8_t* body,
                    ModelArena& arena, int nesting)
        : AttributeInfo(head, AttributeForm::Layout), kind(&kind)
    {
        read(in, body, arena, nesting, nullptr);
    }

    const std::uint8_t* body() const { return heldInside() ? inside_.data() : kept_; }
    WalkedBody walked() const
    {
        const std::uint8_t* at = body();
        if (!kind->holdsAttributes)
            return {*kind->layout, at, at + attribute_length};
        return {*kind->layout, at, at + attribute_length, listsHeld(), listsInBody()};
    }

    // The bytes of a body whose length its layout's count gives (none when
    // the layout gives none), taken from `body`.
    static std::size_t lengthByRule(LengthRule rule, const std::uint8_t* body)
    {
        if (rule.countBytes == 0)
            return rule.entryBytes;
        const std::size_t count = rule.countBytes == 1 ? body[0] : std::size_t{body[0]} << 8 | body[1];
        return rule.countBytes + count * rule.entryBytes;
    }

    const LayoutKind* kind;

protected:
    // For a kind that holds attributes, which reads once it has made room
    // for them.
    LayoutAttribute(AttributeHead head, const LayoutKind& kind) : AttributeInfo(head, AttributeForm::Layout), kind(&kind) {}
    // `lists`: where the attributes its parts hold go, a list per part.
    void read(ClassInput& in, const std::uint8_t* body, ModelArena& arena, int nesting,
              ArenaArray<AttributeArray>* lists);

private:
    // Takes a body whose length its layout's count gives, in one run, when
    // the input holds it in memory; false when it is to be walked.
    bool readByRule(ClassInput& in, LengthRule rule, ModelArena& arena);

    // For a kind that holds attributes: the first of the lists its parts
    // hold, and whether their bytes stand in its body.
    const AttributeArray* listsHeld() const;
    bool listsInBody() const;

    // Values of up to `insideBytes` bytes are held in the attribute itself,
    // in place of a pointer to them: many attributes are that small.
    static constexpr std::size_t insideBytes = sizeof(const std::uint8_t*);
    union {
        const std::uint8_t* kept_ = nullptr;
        std::array<std::uint8_t, insideBytes> inside_;
    };
    bool heldInside() const { return kindFlag_; }
};

// A layout attribute of a kind whose parts hold attributes: Code, whose
// body ends with attributes, and Record, whose components have attributes
// of their own. With no body kept (the early reading), the values read are
// kept apart from the attributes.
class NestingLayoutAttribute final : public LayoutAttribute {
public:
    NestingLayoutAttribute(ClassInput& in, AttributeHead head, const LayoutKind& kind, const std::uint8_t* body,
                           ModelArena& arena, int nesting)
        : LayoutAttribute(head, kind), attributesInBody(body != nullptr)
    {
        read(in, body, arena, nesting, &attributeLists);
    }

    ArenaArray<AttributeArray> attributeLists;   // those its parts hold, a list per part, in order
    bool attributesInBody;                       // whether their bytes stand in the body
};

// An attribute held raw is its bytes, the rest of its body.
inline WalkedBody walkedBody(const AttributeInfo& attribute)
{
    if (attribute.form == AttributeForm::Layout)
        return static_cast<const LayoutAttribute&>(attribute).walked();
    const std::uint8_t* body = attribute.form == AttributeForm::Raw
                                   ? static_cast<const RawAttribute&>(attribute).body
                                   : static_cast<const GenericAttribute&>(attribute).bytes().data();
    return {layouts::rawBody, body, body + attribute.attribute_length};
}
