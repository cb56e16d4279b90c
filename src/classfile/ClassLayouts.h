#pragma once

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
};

// The structures of the class file outside its pool and attributes,
// described as the attributes are (attributes/AttributeLayouts.h): the
// class header before the pool and after it, and the member records. A
// member's comments follow "// " in the braced style.
namespace layouts {
extern const Layout header;         // magic, minor_version, major_version
extern const Layout classIndexes;   // access_flags, this_class, super_class and the interfaces
extern const Layout fields;         // fields_count and the field records
extern const Layout methods;        // methods_count and the method records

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
