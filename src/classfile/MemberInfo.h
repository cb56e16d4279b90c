#pragma once

#include <cstdint>

#include "attributes/AccessFlags.h"
#include "attributes/AttributeInfo.h"

// One field record of the class file; a method record has the same layout.
class FieldInfo {
public:
    FieldInfo() = default;
    explicit FieldInfo(const ConstantPoolArray* pool, FlagContext flagContext = FlagContext::Field)
        : pool(pool), flagContext(flagContext)
    {
    }

    // Reads the record; its attributes go into `arena`.
    void read(ClassInput& in, ModelArena& arena);
    void print(ClassOutput& out) const;
    void dump(CodeSink& sink) const;

    const ConstantPoolArray* pool = nullptr;
    FlagContext flagContext = FlagContext::Field;   // what its access flags mean
    std::uint32_t offset = 0;                       // where the record stands in the file
    std::uint16_t access_flags = 0;
    std::uint16_t name_index = 0;
    std::uint16_t signature_index = 0;
    std::uint16_t attribute_count = 0;
    AttributeArray attributes;
};

class MethodInfo : public FieldInfo {
public:
    MethodInfo() : FieldInfo(nullptr, FlagContext::Method) {}
    explicit MethodInfo(const ConstantPoolArray* pool) : FieldInfo(pool, FlagContext::Method) {}
};
