#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "constpool/ConstantPool.h"
#include "core/ModelArena.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"

// What every attribute starts with, read before its body.
struct AttributeHead {
    std::uint16_t nameIndex;
    std::uint32_t length;
    const ConstantPoolArray* pool;
};

// What an attribute is: held as its raw bytes, of an unrecognised name or
// damaged, or read by its layout; what the jobs over an attribute look at
// to take it the way its kind asks.
enum class AttributeForm : std::uint8_t { Generic, Raw, Layout };

// The root of the attribute hierarchy. Every attribute reads its own body
// when it is constructed; the jobs over it (listing, writing back) are walks
// over the layout its form gives (printAttribute, dumpAttribute), so that a
// new job is one more walker. Attributes live in the model's arena, owned
// by the array that holds them; whatever they hold beyond their fields is
// placed there too.
class AttributeInfo {
public:
    AttributeInfo(AttributeHead head, AttributeForm form)
        : pool(head.pool), attribute_name(head.nameIndex), form(form), attribute_length(head.length)
    {
    }
    virtual ~AttributeInfo() = default;
    AttributeInfo(const AttributeInfo&) = delete;
    AttributeInfo& operator=(const AttributeInfo&) = delete;

    const ConstantPoolArray* pool;
    std::uint16_t attribute_name = 0;

protected:
    // A byte of the room that attribute_name leaves before attribute_length,
    // for a kind to keep a flag of its own in at no cost (LayoutAttribute:
    // whether it holds its values in itself).
    bool kindFlag_ = false;

public:
    AttributeForm form;   // in the byte of room left before attribute_length
    std::uint32_t attribute_length = 0;
};

using AttributeArray = ArenaArray<ArenaPtr<AttributeInfo>>;

// An attribute of any unrecognised name, held as raw bytes. The bytes follow
// the object in the room that create() makes for both, so that an attribute
// with a short body or none costs no more than its header.
class GenericAttribute final : public AttributeInfo {
    struct Key {
        explicit Key() = default;
    };

public:
    // Reads the body into a new attribute in `arena`.
    static ArenaPtr<GenericAttribute> create(ClassInput& in, AttributeHead head, ModelArena& arena);
    // Only create() constructs one, in room that holds the body behind it.
    GenericAttribute(Key, AttributeHead head) : AttributeInfo(head, AttributeForm::Generic) {}

    // The body: `attribute_length` bytes.
    std::span<const std::uint8_t> bytes() const
    {
        return {reinterpret_cast<const std::uint8_t*>(this) + sizeof(GenericAttribute), attribute_length};
    }
};

// An attribute of the current reading held as raw bytes that live elsewhere
// in the arena: an unrecognised one inside another attribute's body, or a
// recognised one whose contents do not fill exactly its length ("damaged"),
// which the listing flags with the marker.
class RawAttribute final : public AttributeInfo {
public:
    RawAttribute(AttributeHead head, const std::uint8_t* body, bool damaged)
        : AttributeInfo(head, AttributeForm::Raw), body(body), damaged(damaged)
    {
    }

    std::span<const std::uint8_t> bytes() const { return {body, attribute_length}; }

    const std::uint8_t* body;
    bool damaged;
};

// How deep "Code" attributes may nest inside each other; a deeper one is
// held as raw bytes, so that reading and listing never recurse without bound.
inline constexpr int maxCodeNesting = 32;

// Creates the attribute that the name at `nameIndex` selects, in `arena`,
// and has it read its length and body. `codeNesting` counts the "Code"
// attributes around this one. In the current reading the body is read whole
// first and the attribute parsed within it, so that one that does not fill
// exactly its length is kept as its raw bytes and the input goes on after it.
ArenaPtr<AttributeInfo> createAttribute(ClassInput& in, std::uint16_t nameIndex, const ConstantPoolArray* pool,
                                        ModelArena& arena, int codeNesting = 0);

// Reads `count` attributes, each a name index followed by its body, one by
// one until the input ends.
void readAttributes(ClassInput& in, std::uint16_t count, AttributeArray& into, const ConstantPoolArray* pool,
                    ModelArena& arena, int codeNesting = 0);

// Reads `count` entries into `into` with `readOne`, each taking at least
// `entryBytes` bytes of input: room is made for as many as the input is
// known to hold, and grows only with entries really read.
template <class T, class ReadOne>
void readEntries(ClassInput& in, std::uint16_t count, std::size_t entryBytes, ArenaArray<T>& into, ModelArena& arena,
                 ReadOne readOne)
{
    into.clear();
    into.reserve(arena, in.countThatFits(count, entryBytes));
    for (std::uint32_t i = 0; i < count; ++i)
        into.push_back(arena, readOne());
}

// Lists the attribute at the listing's indent; `offset` is where it stands
// in the file, which the reports of its lookups name.
void printAttribute(ClassOutput& out, const AttributeInfo& attribute, std::uint32_t offset);
// The attribute's object in the JSON view (OutputFormat::Json), and a JSON
// array of the attributes, the first of which stands at `offset`.
void jsonAttribute(ClassOutput& out, const AttributeInfo& attribute, std::uint32_t offset);
void jsonAttributeList(ClassOutput& out, const AttributeArray& attributes, std::uint32_t offset);
// Writes the attribute back as it was read.
void dumpAttribute(CodeSink& sink, const AttributeInfo& attribute);
void dumpAttributes(CodeSink& sink, const AttributeArray& attributes);
// Lists the attributes, the first of which stands at `offset` in the file.
void printAttributeList(ClassOutput& out, const AttributeArray& attributes, std::uint32_t offset);
// The count of the attributes that another holds, at `offset`, and the
// attributes in a block below it.
void printNestedAttributes(ClassOutput& out, std::uint16_t count, const AttributeArray& attributes,
                           std::uint32_t offset);
// Where the first field of an attribute's body stands, for the attribute at `offset`.
inline std::uint32_t bodyOffset(std::uint32_t offset) { return offset + 6; }

// Writes "label  value" (a 16-bit value at the value column) at the indent;
// the line is left open for a comment.
void printLabelHex16(ClassOutput& out, std::string_view label, std::uint16_t value);
// The same on a line open in the listing's buffer: "0x" and `digits` digits.
inline void lineLabelHex(ListingLine& line, std::string_view label, std::uint32_t value, int digits)
{
    line.toIndent();
    line.text(label);
    line.toValue();
    line.text("0x");
    line.hex(value, digits);
}
// The text the Utf8 entry at `index` holds, or the class name the entry
// names, as a comment, for an index that stands at `offset`.
std::string utf8At(const ConstantPoolArray* pool, std::uint16_t index, std::uint32_t offset);
std::string classNameAt(const ConstantPoolArray* pool, std::uint16_t index, std::uint32_t offset);
std::string constantAt(const ConstantPoolArray* pool, std::uint16_t index, std::uint32_t offset);
// What the comment of an index shows: nothing, or the answer of a lookup of
// the entry at the index.
enum class IndexComment { None, ClassName, Utf8, Constant };
// The comment of the index, which stands at `offset` in the file: empty for
// IndexComment::None.
std::string indexComment(const ConstantPoolArray* pool, IndexComment comment, std::uint16_t index,
                         std::uint32_t offset);
// The body of an attribute held raw: one line of hex at the indent.
void printRawBody(ClassOutput& out, std::span<const std::uint8_t> bytes);
