#include "classfile/ClassLayouts.h"

#include "classfile/MemberInfo.h"

namespace layouts {
namespace {
using K = PartKind;
using S = Says;
using F = PageForm;

// A field or method record: its access flags, its name and descriptor, and
// its attributes. The descriptor is listed as the signature.
constexpr Part fieldParts[] = {{K::Field, "access_flags", 2, S::Nothing, nullptr, {}, F::FieldFlags},
                               {K::Field, "name_index", 2, S::Utf8, nullptr, {}, F::MemberText},
                               {K::Field, "signature_index", 2, S::Utf8, nullptr, {}, F::MemberText},
                               {K::Attributes, "attribute_count", 2, S::Nothing, nullptr, {}, F::MemberAttributes}};
constexpr Part methodParts[] = {{K::Field, "access_flags", 2, S::Nothing, nullptr, {}, F::MethodFlags},
                                fieldParts[1], fieldParts[2], fieldParts[3]};
}  // namespace

constexpr Layout field{fieldParts};
constexpr Layout method{methodParts};

// A record holds exactly the bytes of its fixed fields.
static_assert(fixedBytes(fieldParts) == MemberInfo::fixedBytes && fixedBytes(methodParts) == MemberInfo::fixedBytes);
}  // namespace layouts
