#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "attributes/AttributeInfo.h"
#include "classfile/ClassLayouts.h"
#include "classfile/MemberInfo.h"

struct Layout;

// The walks of the class page's descriptions (classfile/ClassLayouts.h):
// its sections and the member records, whose values are kept as the bytes
// they were read from, the pool's entries after its count and the
// attributes of the class and of each record.

// Where a reading keeps the bytes it takes: room of a fixed size, or room
// in the arena, made for as many bytes as the input is known to hold of what
// is expected and grown only with bytes really read; or fixed room to start
// with, grown into the arena past it.
class KeptBytes {
public:
    explicit KeptBytes(std::span<std::uint8_t> room) : data_(room.data()), capacity_(room.size()) {}
    explicit KeptBytes(ModelArena& arena) : arena_(&arena) {}
    KeptBytes(std::span<std::uint8_t> room, ModelArena& arena)
        : arena_(&arena), data_(room.data()), capacity_(room.size())
    {
    }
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

// The parts of the model that the page's layouts hold apart from the bytes
// kept: the pool, whose entries follow its count, the member records of the
// fields' and methods' tables, and the attributes of an attributes part.
// A member record's walk works over that record's values: its attributes.
template <class Pool, class Members, class Attributes>
struct PageParts {
    Pool* pool = nullptr;
    Members* fields = nullptr;
    Members* methods = nullptr;
    Attributes* attributes = nullptr;

    // The records of a table: the fields' or the methods'; none for another.
    Members* members(const Part& table) const
    {
        return table.page == PageForm::Fields ? fields : table.page == PageForm::Methods ? methods : nullptr;
    }
};
using PageRoom = PageParts<ConstantPoolArray, ArenaArray<MemberInfo>, AttributeArray>;
using PageModel = PageParts<const ConstantPoolArray, const ArenaArray<MemberInfo>, const AttributeArray>;

// What a listing or write-back walk works over: the bytes kept, where the
// first of them stands in the file, and the parts of the model.
struct PageValues {
    const std::uint8_t* bytes;
    std::uint32_t offset;
    PageModel model = {};

    static PageValues of(const MemberInfo& member)
    {
        return {member.fixed.data(), member.offset, {nullptr, nullptr, nullptr, &member.attributes}};
    }
};

// A member record's scope in a listing or JSON walk: the walker's cursor
// and values are the member's until the scope ends, then those they were.
// Without a member (the model holds none), they stay.
class MemberValues {
public:
    MemberValues(const std::uint8_t*& at, const PageValues*& values, const MemberInfo* member)
        : at_(at), values_(values), outerAt_(at), outerValues_(values),
          record_(member ? PageValues::of(*member) : PageValues{nullptr, 0}), swapped_(member != nullptr)
    {
        if (!swapped_)
            return;
        at = record_.bytes;
        values = &record_;
    }
    ~MemberValues()
    {
        if (!swapped_)
            return;
        at_ = outerAt_;
        values_ = outerValues_;
    }
    MemberValues(const MemberValues&) = delete;
    MemberValues& operator=(const MemberValues&) = delete;

private:
    const std::uint8_t*& at_;
    const PageValues*& values_;
    const std::uint8_t* outerAt_;
    const PageValues* outerValues_;
    PageValues record_;
    bool swapped_;
};

// Reads the values the layout describes into `into` and the parts of the
// model it holds into `room`: the pool's entries into its slots (`room.pool`
// has its slots made by the walk), the member records and the attributes.
void readPage(ClassInput& in, const Layout& layout, KeptBytes& into, const PageRoom& room, ModelArena& arena);
// Lists them: a line for each field, in the form its part gives.
void listPage(ClassOutput& out, const Layout& layout, const PageValues& values);
// Writes them as items of the JSON view, into the array open in `out`'s
// document.
void jsonPage(ClassOutput& out, const Layout& layout, const PageValues& values);
// Writes them back as they were read.
void writePage(CodeSink& sink, const Layout& layout, const PageValues& values);
