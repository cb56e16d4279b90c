#include "classfile/ClassLayouts.h"

#include "classfile/ClassFile.h"

namespace layouts {
namespace {
using K = PartKind;
using S = Says;
using F = PageForm;

// The class header before its pool.
constexpr Part headerParts[] = {{K::Field, "magic", 4, S::Nothing, nullptr, {}, F::Magic},
                                {K::Field, "minor_version", 2, S::Nothing, nullptr, {}, F::Version},
                                {K::Field, "major_version", 2, S::Nothing, nullptr, {}, F::Version}};

// The pool's count of slots, slot 0 included (listed as its size); its
// entries follow it.
constexpr Part poolParts[] = {{K::Field, "constant_pool_size", 2, S::Nothing, nullptr, {}, F::Pool}};

// After the pool: the class's flags, the class and its superclass (index 0:
// none, as for java/lang/Object), and the interfaces it implements.
constexpr Part interfaceParts[] = {{K::Field, "interface", 2, S::Nothing, nullptr, {}, F::Interface}};
constexpr Layout interface{interfaceParts};
constexpr Part classIndexesParts[] = {{K::Field, "access_flags", 2, S::Nothing, nullptr, {}, F::ClassFlags},
                                      {K::Field, "this_class", 2, S::Nothing, nullptr, {}, F::ClassIndex},
                                      {K::Field, "super_class", 2, S::Nothing, nullptr, {}, F::ClassIndex},
                                      {K::Table, "interfaces_count", 2, S::Nothing, &interface, {}, F::Interfaces}};

// A field or method record: its access flags, its name and descriptor, and
// its attributes. The descriptor is listed as the signature.
constexpr Part fieldParts[] = {{K::Field, "access_flags", 2, S::Nothing, nullptr, {}, F::FieldFlags},
                               {K::Field, "name_index", 2, S::Utf8, nullptr, {}, F::MemberText},
                               {K::Field, "signature_index", 2, S::Utf8, nullptr, {}, F::MemberText},
                               {K::Attributes, "attribute_count", 2, S::Nothing, nullptr, {}, F::MemberAttributes}};
constexpr Part methodParts[] = {{K::Field, "access_flags", 2, S::Nothing, nullptr, {}, F::MethodFlags},
                                fieldParts[1], fieldParts[2], fieldParts[3]};
constexpr Layout fieldRecord{fieldParts};
constexpr Layout methodRecord{methodParts};

// The member tables: each record is one of the class's MemberInfo records.
constexpr Part fieldsParts[] = {{K::Table, "fields_count", 2, S::Nothing, &fieldRecord, {}, F::Fields}};
constexpr Part methodsParts[] = {{K::Table, "methods_count", 2, S::Nothing, &methodRecord, {}, F::Methods}};

constexpr Part classAttributesParts[] = {
    {K::Attributes, "attributes_count", 2, S::Nothing, nullptr, {}, F::ClassAttributes}};
}  // namespace

constexpr Layout header{headerParts};
constexpr Layout classIndexes{classIndexesParts};
constexpr Layout fields{fieldsParts};
constexpr Layout methods{methodsParts};
constexpr Layout pool{poolParts};
constexpr Layout classAttributes{classAttributesParts};

constexpr std::array<Section, section::Count> page{{{&header, true},
                                                    {&pool, true},
                                                    {&classIndexes, true},
                                                    {&fields, true},
                                                    {&methods, true},
                                                    {&classAttributes, false}}};

// The sections stand in the order their names give.
static_assert(page[section::Header].layout == &header && page[section::Pool].layout == &pool &&
              page[section::ClassIndexes].layout == &classIndexes && page[section::Fields].layout == &fields &&
              page[section::Methods].layout == &methods && page[section::Attributes].layout == &classAttributes);

// The room kept for the fixed fields holds exactly them.
static_assert(fixedBytes(headerParts) == ClassFile::headerBytes);
static_assert(fixedBytes(classIndexesParts) == ClassFile::indexBytes);
static_assert([] {
    std::size_t bytes = 0;
    for (const Section& section : page)
        bytes += fixedBytes(section.layout->parts);
    return bytes;
}() == ClassFile::pageBytes);
static_assert(fixedBytes(fieldParts) == MemberInfo::fixedBytes && fixedBytes(methodParts) == MemberInfo::fixedBytes);
}  // namespace layouts
