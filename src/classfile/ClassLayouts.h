#pragma once

#include <cstddef>
#include <span>

#include "attributes/Layout.h"

// How the parts of the class page are listed, where an attribute's part
// would be listed otherwise.
enum class PageForm : std::uint8_t {
    Plain,              // as an attribute's part is
    FieldFlags,         // a field's access flags, their words as the comment
    MethodFlags,        // the same for a method
    MemberText,         // the text an index names as the comment
    MemberAttributes,   // braced "attributes [count] =", flat the count; the attributes in a block
};

// The structures of the class file outside its pool and attributes,
// described as the attributes are (attributes/AttributeLayouts.h): the
// member records. A member's comments follow "// " in the braced style.
namespace layouts {
extern const Layout field;
extern const Layout method;

// The bytes of the fields and counts of a layout whose parts are only those.
constexpr std::size_t fixedBytes(std::span<const Part> parts)
{
    std::size_t bytes = 0;
    for (const Part& part : parts)
        bytes += part.kind == PartKind::Field || part.kind == PartKind::Attributes ? part.width : 0;
    return bytes;
}
}  // namespace layouts
