#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "attributes/AttributeInfo.h"
#include "classfile/MemberInfo.h"

struct Layout;

// The walks of the class page's descriptions (classfile/ClassLayouts.h):
// the class header and the member records, whose values are kept as the
// bytes they were read from, and the attributes a record holds.

// Where a reading keeps the bytes it takes: room of a fixed size, or room
// in the arena, made for as many bytes as the input is known to hold of what
// is expected and grown only with bytes really read.
class KeptBytes {
public:
    explicit KeptBytes(std::span<std::uint8_t> room) : data_(room.data()), capacity_(room.size()) {}
    explicit KeptBytes(ModelArena& arena) : arena_(&arena) {}
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;

    void reserve(std::size_t total);
    void append(std::uint32_t value, std::uint8_t width)
    {
        if (size_ + width > capacity_)
            grow(size_ + width);
        std::uint8_t* at = data_ + size_;
        size_ += width;
        if (width == 2) {
            at[0] = static_cast<std::uint8_t>(value >> 8);
            at[1] = static_cast<std::uint8_t>(value);
            return;
        }
        for (std::uint8_t i = 0; i < width; ++i)
            at[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void grow(std::size_t least);

    ModelArena* arena_ = nullptr;   // null: the room is fixed
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// What a page walk works over: the bytes kept, where the first of them
// stands in the file, the attributes of the description's attributes part,
// if it has one, and the member records of its table of them: each record's
// walk works over that record's values.
struct PageValues {
    const std::uint8_t* bytes;
    std::uint32_t offset;
    const AttributeArray* attributes = nullptr;
    const ArenaArray<MemberInfo>* members = nullptr;

    static PageValues of(const MemberInfo& member) { return {member.fixed.data(), member.offset, &member.attributes}; }
};

// Reads the values the layout describes into `into`, the attributes of its
// attributes part into `attributes`, and the records of its table of member
// records into `members`.
void readPage(ClassInput& in, const Layout& layout, KeptBytes& into, AttributeArray* attributes,
              const ConstantPoolArray* pool, ModelArena& arena, ArenaArray<MemberInfo>* members = nullptr);
// Lists them: a line for each field, in the form its part gives.
void listPage(ClassOutput& out, const Layout& layout, const PageValues& values, const ConstantPoolArray* pool);
// Writes them back as they were read.
void writePage(CodeSink& sink, const Layout& layout, const PageValues& values);
