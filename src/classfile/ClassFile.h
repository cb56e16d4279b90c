#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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

    std::uint32_t magic = 0;
    std::uint16_t minor_version = 0;
    std::uint16_t major_version = 0;
    std::uint16_t constant_pool_size = 0;
    ConstantPoolArray constant_pool;
    std::uint16_t access_flags = 0;
    std::uint16_t this_class = 0;
    std::uint16_t super_class = 0;
    std::uint16_t interfaces_count = 0;
    std::vector<std::uint16_t> interfaces;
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
    void printClassIndex(ClassOutput& out, const char* label, std::uint16_t index, std::uint32_t offset) const;
    void printInterfaces(ClassOutput& out) const;
};
