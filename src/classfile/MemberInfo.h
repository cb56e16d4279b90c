#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "attributes/AttributeInfo.h"

struct Layout;

// One field or method record of the class file: the bytes of its fixed
// fields as they were read, and its attributes. Its layout (layouts::field
// or layouts::method, classfile/ClassLayouts.h) says what the bytes are;
// reading, listing and writing back each walk it.
class MemberInfo {
public:
    static constexpr std::size_t fixedBytes = 8;

    // Reads the record; its attributes go into `arena`.
    void read(ClassInput& in, const Layout& layout, const ConstantPoolArray* pool, ModelArena& arena);
    void print(ClassOutput& out, const Layout& layout, const ConstantPoolArray* pool) const;
    void dump(CodeSink& sink, const Layout& layout) const;

    std::uint32_t offset = 0;   // where the record stands in the file
    // Access flags, name index, descriptor index and the attributes' count.
    std::array<std::uint8_t, fixedBytes> fixed{};
    AttributeArray attributes;
};
