#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "attributes/AttributeInfo.h"
#include "classfile/MemberInfo.h"
#include "constpool/ConstantPool.h"
#include "core/ModelArena.h"

// One class file: header, constant pool, class indexes, interfaces, fields,
// methods and class attributes. It owns every object of the model.
class ClassFile {
public:
    // The memory of the model: pool entries and their bytes, records and
    // attributes. Declared first, it outlives everything placed in it.
    ModelArena arena;

    void read(ClassInput& in);
    void print(ClassOutput& out) const;
    void dump(CodeSink& sink) const;

    void readConstantPool(ClassInput& in);
    void dumpConstantPool(CodeSink& sink) const;
    void printConstantPool(ClassOutput& out) const;

    static constexpr std::size_t headerBytes = 8;

    // The class header as read, described by layouts::header and
    // layouts::classIndexes (classfile/ClassLayouts.h).
    std::uint32_t magic() const { return std::uint32_t{header[0]} << 24 | header[1] << 16 | header[2] << 8 | header[3]; }
    std::uint16_t accessFlags() const { return indexes ? static_cast<std::uint16_t>(indexes[0] << 8 | indexes[1]) : 0; }

    // magic, minor_version and major_version.
    std::array<std::uint8_t, headerBytes> header{};
    std::uint16_t constant_pool_size = 0;
    ConstantPoolArray constant_pool;
    // access_flags, this_class, super_class, interfaces_count and the
    // interfaces, in the arena.
    const std::uint8_t* indexes = nullptr;
    std::uint16_t fields_count = 0;
    ArenaArray<MemberInfo> fields;
    std::uint16_t methods_count = 0;
    ArenaArray<MemberInfo> methods;
    std::uint16_t attributes_count = 0;
    AttributeArray attributes;

    // Where access_flags and the class's attributes_count stand in the file.
    std::uint32_t accessFlagsOffset = 0;
    std::uint32_t attributesOffset = 0;

private:
    void printPoolSection(ClassOutput& out) const;
    void printClassAttributes(ClassOutput& out) const;
};
