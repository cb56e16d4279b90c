#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "attributes/AttributeInfo.h"

// One field or method record of the class file: the bytes of its fixed
// fields as they were read, and its attributes. The record layout of its
// table (layouts::fields or layouts::methods, classfile/ClassLayouts.h) says
// what the bytes are; reading, listing and writing back each walk the table,
// each record in the scope of its own values (classfile/PageWalk.h).
class MemberInfo {
public:
    static constexpr std::size_t fixedBytes = 8;

    std::uint32_t offset = 0;   // where the record stands in the file
    // Access flags, name index, descriptor index and the attributes' count.
    std::array<std::uint8_t, fixedBytes> fixed{};
    AttributeArray attributes;
};
