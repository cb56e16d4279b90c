#pragma once

#include <cstdint>

#include "attributes/AttributeInfo.h"

// One field record of the class file; a method record has the same layout.
class FieldInfo {
public:
    FieldInfo() = default;
    explicit FieldInfo(const ConstantPoolArray* pool) : pool(pool) {}

    // Reads the record; its attributes go into `arena`.
    void read(ModelArena& arena);
    void print() const;
    void dump() const;

    const ConstantPoolArray* pool = nullptr;
    std::uint16_t access_flags = 0;
    std::uint16_t name_index = 0;
    std::uint16_t signature_index = 0;
    std::uint16_t attribute_count = 0;
    AttributeArray attributes;
};

class MethodInfo : public FieldInfo {
public:
    using FieldInfo::FieldInfo;
};
