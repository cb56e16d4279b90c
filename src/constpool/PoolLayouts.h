#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "constpool/ConstantPool.h"

// The fields after the tag of each pool entry whose fields are indices into
// the pool (with a method handle's reference kind), numbers or a text: one
// description per tag,
// read, listed and written back by the pool walks (classfile/PoolWalk.h).
namespace pool_layout {

// How a field stands in the listing.
enum class Form : std::uint8_t {
    Index,   // four hex digits, then the comment
    Kind,    // a method handle's reference kind: decimal, then its name
    Text,    // a Utf8 or Unicode entry's length and bytes: its text, quoted
    // Numbers, as the entry answers for them; a long or double is listed
    // from its first field, the second (Low) being the low word.
    Integer, Float, Long, Double, Low,
};

struct Field {
    std::uint8_t size;     // bytes in the file: 1, 2 or 4
    Form form;
    std::string_view comment;   // after the value; empty for none
    std::string_view name = {};   // the JSON view's, for an index or a kind
};

inline constexpr int maxFields = 2;

// The sizes of the fields in the file, one value for the walks to switch on
// (wellFormed below holds it to the fields).
enum class Shape : std::uint8_t { U2, U2U2, U1U2, U4, U4U4, Text };

// What a read checks of an entry's values beyond its bytes.
enum class Check : std::uint8_t {
    None,
    // The first field is a reference kind: one without a name is reported,
    // once a run, and listed as the marker.
    ReferenceKind,
};

struct Entry {
    std::string_view keyword;   // the listing's name of the entry
    std::uint8_t count;    // fields used
    Field fields[maxFields];
    Shape shape;
    // The pool slots the entry takes: a long or double takes two (JVMS
    // 4.4.5), the second of them holding the empty entry.
    std::uint8_t slots = 1;
    Check check = Check::None;
};

namespace detail {

constexpr Field index(std::string_view name, std::string_view comment = {}) { return {2, Form::Index, comment, name}; }

constexpr Entry oneIndex(const char* keyword, const char* name) { return {keyword, 1, {index(name), {}}, Shape::U2}; }

constexpr Entry text(const char* keyword) { return {keyword, 1, {{2, Form::Text, {}}, {}}, Shape::Text}; }

constexpr Entry oneWord(const char* keyword, Form form) { return {keyword, 1, {{4, form, {}}, {}}, Shape::U4}; }

constexpr Entry twoWords(const char* keyword, Form form)
{
    return {keyword, 2, {{4, form, {}}, {4, Form::Low, {}}}, Shape::U4U4, 2};
}

// Each index by its name and its comment.
constexpr Entry twoIndices(const char* keyword, Field first, Field second)
{
    return {keyword, 2, {first, second}, Shape::U2U2};
}

constexpr Field classIndex = index("class_index", " /* class */");
constexpr Field nameAndTypeIndex = index("name_and_type_index", " /* name and type */");
constexpr Field bootstrapIndex = index("bootstrap_method_attr_index", " /* bootstrap method */");

struct Row {
    std::uint8_t tag;
    Entry entry;
};

inline constexpr Row rows[] = {
    {pool_tag::Utf8, text("utf8")},
    {pool_tag::Unicode, text("unicode")},
    {pool_tag::Integer, oneWord("integer", Form::Integer)},
    {pool_tag::Float, oneWord("float", Form::Float)},
    {pool_tag::Long, twoWords("long", Form::Long)},
    {pool_tag::Double, twoWords("double", Form::Double)},
    {pool_tag::Class, oneIndex("class", "name_index")},
    {pool_tag::String, oneIndex("string", "string_index")},
    {pool_tag::Fieldref, twoIndices("fieldref", classIndex, nameAndTypeIndex)},
    {pool_tag::Methodref, twoIndices("methodref", classIndex, nameAndTypeIndex)},
    {pool_tag::InterfaceMethodref, twoIndices("interfacemethodref", classIndex, nameAndTypeIndex)},
    {pool_tag::NameAndType, twoIndices("nameandtype", index("name_index", " /* name */"),
                                                   index("signature_index", " /* signature */"))},
    {pool_tag::MethodHandle,
     {"methodhandle",
      2,
      {{1, Form::Kind, {}, "reference_kind"}, index("reference_index", " /* reference */")},
      Shape::U1U2,
      1,
      Check::ReferenceKind}},
    {pool_tag::MethodType, oneIndex("methodtype", "signature_index")},
    {pool_tag::Dynamic, twoIndices("dynamic", bootstrapIndex, nameAndTypeIndex)},
    {pool_tag::InvokeDynamic, twoIndices("invokedynamic", bootstrapIndex, nameAndTypeIndex)},
    {pool_tag::Module, oneIndex("module", "name_index")},
    {pool_tag::Package, oneIndex("package", "name_index")},
};

// The rows by tag byte, so that finding an entry's description is one load.
inline constexpr std::array<const Entry*, 256> byTag = [] {
    std::array<const Entry*, 256> table{};
    for (const Row& row : rows)
        table[row.tag] = &row.entry;
    return table;
}();

// The walks rely on these: one or two fields; only the first of them a
// byte, a kind or a number; the second an index with a comment, or the low
// word of a long or double; a name for each index and kind, and only them; two slots for a long or double only, and the
// reference kind checked wherever there is one.
constexpr bool wellFormed()
{
    for (const Row& row : rows) {
        const Entry& entry = row.entry;
        const Field& first = entry.fields[0];
        const Field& second = entry.fields[1];
        if (entry.count < 1 || entry.count > maxFields || (first.form == Form::Kind) != (first.size == 1) ||
            (first.form >= Form::Integer) != (first.size == 4) || first.form == Form::Low)
            return false;
        const bool wide = first.form == Form::Long || first.form == Form::Double;
        if (wide != (entry.count > 1 && second.form == Form::Low))
            return false;
        if (entry.count > 1 && !wide && (second.size != 2 || second.form != Form::Index || second.comment.empty()))
            return false;
        for (int i = 0; i < entry.count; ++i)
            if ((entry.fields[i].form == Form::Index || entry.fields[i].form == Form::Kind) ==
                entry.fields[i].name.empty())
                return false;
        if ((wide && second.size != 4) || entry.slots != (wide ? 2 : 1) ||
            (entry.check == Check::ReferenceKind) != (first.form == Form::Kind))
            return false;
        const Shape shape = first.form == Form::Text ? Shape::Text
                            : entry.count == 1 ? (first.size == 2 ? Shape::U2 : Shape::U4)
                            : first.size == 2 ? Shape::U2U2
                            : first.size == 1 ? Shape::U1U2
                                              : Shape::U4U4;
        if (shape != entry.shape || (entry.count == 1 && first.size == 1) ||
            (first.form == Form::Text && (entry.count != 1 || first.size != 2)))
            return false;
    }
    return true;
}
static_assert(wellFormed());

}  // namespace detail

// The description of the entries of `tag`; null for a tag whose entries
// none (the empty entry, tag 0 in the current reading, unknown tags).
inline const Entry* forTag(std::uint8_t tag) { return detail::byTag[tag]; }

// The slots an entry of `tag` takes; one for the empty entry.
inline std::uint32_t slotsOf(int tag)
{
    const Entry* entry = forTag(static_cast<std::uint8_t>(tag));
    return entry ? entry->slots : 1;
}

}  // namespace pool_layout
