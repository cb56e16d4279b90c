#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "constpool/ConstantPool.h"

// The fields after the tag of each pool entry whose fields are indices into
// the pool (with a method handle's reference kind): one description per tag,
// read, listed and written back by the pool walks (classfile/PoolWalk.h).
namespace pool_layout {

// How a field stands in the listing.
enum class Form : std::uint8_t {
    Index,   // four hex digits, then the comment
    Kind,    // a method handle's reference kind: decimal, then its name
};

struct Field {
    std::uint8_t size;     // bytes in the file: 1 or 2
    Form form;
    std::string_view comment;   // after the value; empty for none
};

inline constexpr int maxFields = 2;

struct Entry {
    std::string_view keyword;   // the listing's name of the entry
    std::uint8_t count;    // fields used
    Field fields[maxFields];
};

namespace detail {

constexpr Field index(std::string_view comment = {}) { return {2, Form::Index, comment}; }

constexpr Entry oneIndex(const char* keyword) { return {keyword, 1, {index(), {}}}; }

constexpr Entry twoIndices(const char* keyword, const char* first, const char* second)
{
    return {keyword, 2, {index(first), index(second)}};
}

struct Row {
    std::uint8_t tag;
    Entry entry;
};

inline constexpr Row rows[] = {
    {pool_tag::Class, oneIndex("class")},
    {pool_tag::String, oneIndex("string")},
    {pool_tag::Fieldref, twoIndices("fieldref", " /* class */", " /* name and type */")},
    {pool_tag::Methodref, twoIndices("methodref", " /* class */", " /* name and type */")},
    {pool_tag::InterfaceMethodref, twoIndices("interfacemethodref", " /* class */", " /* name and type */")},
    {pool_tag::NameAndType, twoIndices("nameandtype", " /* name */", " /* signature */")},
    {pool_tag::MethodHandle, {"methodhandle", 2, {{1, Form::Kind, {}}, index(" /* reference */")}}},
    {pool_tag::MethodType, oneIndex("methodtype")},
    {pool_tag::Dynamic, twoIndices("dynamic", " /* bootstrap method */", " /* name and type */")},
    {pool_tag::InvokeDynamic, twoIndices("invokedynamic", " /* bootstrap method */", " /* name and type */")},
    {pool_tag::Module, oneIndex("module")},
    {pool_tag::Package, oneIndex("package")},
};

// The rows by tag byte, so that finding an entry's description is one load.
inline constexpr std::array<const Entry*, 256> byTag = [] {
    std::array<const Entry*, 256> table{};
    for (const Row& row : rows)
        table[row.tag] = &row.entry;
    return table;
}();

// The walks rely on these: one or two fields, only the first of them a
// byte or a kind, the second an index with a comment.
constexpr bool wellFormed()
{
    for (const Row& row : rows) {
        const Entry& entry = row.entry;
        if (entry.count < 1 || entry.count > maxFields || (entry.fields[0].form == Form::Kind) != (entry.fields[0].size == 1))
            return false;
        if (entry.count > 1 && (entry.fields[1].size != 2 || entry.fields[1].form != Form::Index || entry.fields[1].comment.empty()))
            return false;
    }
    return true;
}
static_assert(wellFormed());

}  // namespace detail

// The description of the entries of `tag`; null for a tag whose entries
// hold values (Utf8, Unicode, Integer, Float, Long, Double) or none.
inline const Entry* forTag(std::uint8_t tag) { return detail::byTag[tag]; }

}  // namespace pool_layout
