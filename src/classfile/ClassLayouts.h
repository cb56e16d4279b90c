#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "attributes/Layout.h"

// How the parts of the class page are listed, where an attribute's part
// would be listed otherwise.
enum class PageForm : std::uint8_t {
    Plain,              // as an attribute's part is
    Magic,              // in hex; in the current reading the marker when it is not a class's
    Version,            // in decimal
    ClassFlags,         // under a separator: the words of the class's flags; an empty line after
    ClassIndex,         // under a separator: the Class entry it names, none for 0; an empty line after
    Interfaces,         // the interfaces' table under its title: braced "interfaces [count] = ", flat the count
    Interface,          // braced "{ index },", flat "interface [n]" and the index; the Class entry it names
    FieldFlags,         // a field's access flags, their words as the comment
    MethodFlags,        // the same for a method
    MemberText,         // the text an index names as the comment
    MemberAttributes,   // braced "attributes [count] =", flat the count; the attributes in a block
    Fields,             // the fields' table: "fields [count] =", each record braced, empty lines after
    Methods,            // the same for the methods
    // The pool's count and, after it, the entries it counts (classfile/PoolWalk.h):
    // under the title "Constant Pool", braced "constant_pool [count] = ",
    // flat the count; the entries in the block of a class-level array.
    Pool,
    // The class's attributes under their title: braced "attributes [count] =",
    // flat the count and an empty line; each attribute and an empty line in
    // a block; flat an empty line after it.
    ClassAttributes,
};

// The structures of the class file, described as the attributes are
// (attributes/AttributeLayouts.h): the class header before the pool and
// after it, the pool's count, the member records and the class's
// attributes. A member's comments follow "// " in the braced style.
namespace layouts {
extern const Layout header;         // magic, minor_version, major_version
extern const Layout pool;           // the pool's count and its entries
extern const Layout classIndexes;   // access_flags, this_class, super_class and the interfaces
extern const Layout fields;         // fields_count and the field records
extern const Layout methods;        // methods_count and the method records
extern const Layout classAttributes;   // attributes_count and the class's attributes

// The class page: its sections in the order of the file, each read, listed
// and written back by a walk of its layout. `emptyLineAfter`: the listing
// ends the section with an empty line.
struct Section {
    const Layout* layout;
    bool emptyLineAfter;
};
namespace section {
enum Index : std::uint8_t { Header, Pool, ClassIndexes, Fields, Methods, Attributes, Count };
}
extern const std::array<Section, section::Count> page;

// The bytes of a layout's fields and counts: the fewest it takes, every
// table empty. The class page's layouts nest none.
constexpr std::size_t fixedBytes(std::span<const Part> parts)
{
    std::size_t bytes = 0;
    for (const Part& part : parts)
        bytes += part.kind == PartKind::Nested ? 0 : part.width;
    return bytes;
}
}  // namespace layouts
