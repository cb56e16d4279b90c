#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "attributes/AttributeInfo.h"
#include "classfile/ClassLayouts.h"
#include "classfile/MemberInfo.h"
#include "classfile/PageWalk.h"
#include "constpool/ConstantPool.h"
#include "core/ModelArena.h"

// One class file: header, constant pool, class indexes, interfaces, fields,
// methods and class attributes. It owns every object of the model.
//
// The class page (classfile/ClassLayouts.h) describes it as sections, each
// a layout: reading, listing and writing back are each one walk of them in
// a row. What a section holds as fields and counts is kept as the bytes it
// was read from; the pool's entries, the member records and the class's
// attributes are the model's own.
class ClassFile {
public:
    // The memory of the model: pool entries and their bytes, records,
    // attributes and the kept bytes. Declared first, it outlives everything
    // placed in it.
    ModelArena arena;

    void read(ClassInput& in);
    void print(ClassOutput& out) const;
    void dump(CodeSink& sink) const;

    static constexpr std::size_t headerBytes = 8;   // magic, minor_version, major_version
    static constexpr std::size_t indexBytes = 8;    // access_flags to interfaces_count
    // The fixed fields and counts of every section.
    static constexpr std::size_t pageBytes = headerBytes + 2 + indexBytes + 3 * 2;

    // The class header as read; 0 before a read.
    std::uint32_t magic() const;
    std::uint16_t accessFlags() const;

    ConstantPoolArray constant_pool;
    ArenaArray<MemberInfo> fields;
    ArenaArray<MemberInfo> methods;
    AttributeArray attributes;

private:
    void printJson(ClassOutput& out, const PageModel& model) const;

    // A section's kept bytes and where they stand in the file. The fixed
    // ones stand in `fixed_`, the interfaces past them in the arena.
    struct Kept {
        const std::uint8_t* bytes = nullptr;
        std::uint32_t offset = 0;
    };
    std::array<Kept, layouts::section::Count> kept_{};
    std::array<std::uint8_t, pageBytes> fixed_{};
};
