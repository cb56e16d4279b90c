#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

// Ends an object placed in a ModelArena: runs its destructor only, since the
// memory belongs to the arena.
struct ArenaDelete {
    template <class T>
    void operator()(T* object) const noexcept
    {
        std::destroy_at(object);
    }
};

// The owning handle of an object in a ModelArena.
template <class T>
using ArenaPtr = std::unique_ptr<T, ArenaDelete>;

// The memory of one class file's model. Objects, arrays and byte runs are
// placed one after the other in a few large blocks, so that a class of many
// small items costs little more than the items themselves: no allocator
// header, no rounding and no block of its own for each of them.
//
// Nothing is given back one by one (deallocate does nothing); the blocks go
// all at once, by release() or with the arena. What lives in it is owned
// through ArenaPtr and ArenaArray, which run the destructors, and must end
// before the arena does: the arena is declared before its owners.
class ModelArena : public std::pmr::memory_resource {
public:
    ModelArena() = default;
    ModelArena(const ModelArena&) = delete;
    ModelArena& operator=(const ModelArena&) = delete;

    // Creates a T in the arena.
    template <class T, class... Args>
    ArenaPtr<T> make(Args&&... args)
    {
        void* room = allocate(sizeof(T), alignof(T));
        return ArenaPtr<T>(std::construct_at(static_cast<T*>(room), std::forward<Args>(args)...));
    }

    // Room for `size` bytes of no particular alignment.
    std::uint8_t* allocateBytes(std::size_t size) { return static_cast<std::uint8_t*>(allocate(size, 1)); }

    // Gives back every block; nothing placed in the arena may still be alive.
    void release() noexcept;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // Blocks start small, so that a small class stays small, and double up
    // to the largest size; a request as large as the next block gets a block
    // of its own, and the free room of the current one stays for later.
    static constexpr std::size_t firstBlock = 1 << 12;
    static constexpr std::size_t largestBlock = 1 << 20;

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t nextBlock_ = firstBlock;
    std::byte* free_ = nullptr;
    std::size_t freeSize_ = 0;
};

// An array in a ModelArena that owns its elements, filled in index order. It
// holds up to 65535 elements, as many as a 16-bit count of the class file
// can ask for. Its size is that of one pointer: an empty array has no block,
// and a block starts with the size and capacity, the elements right after.
// Growing moves the elements to a block four times as large and leaves the
// old one to the arena (a third of the final size at most, where doubling
// would leave as much as the final size); an array whose final size is
// reserved up front costs only its elements.
template <class T>
class ArenaArray {
public:
    static constexpr std::size_t maxSize = 0xFFFF;

    ArenaArray() = default;
    ArenaArray(ArenaArray&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    ArenaArray& operator=(ArenaArray&& other) noexcept
    {
        if (this != &other) {
            clear();
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    ~ArenaArray() { clear(); }

    // Room for `capacity` elements in all (at most maxSize).
    void reserve(ModelArena& arena, std::size_t capacity)
    {
        capacity = std::min(capacity, maxSize);
        if (capacity <= this->capacity())
            return;
        std::byte* block = static_cast<std::byte*>(
            arena.allocate(elementsAt + capacity * sizeof(T), std::max(alignof(Header), alignof(T))));
        const std::size_t count = size();
        std::construct_at(reinterpret_cast<Header*>(block),
                          Header{static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(capacity)});
        if (block_) {
            std::uninitialized_move_n(data(), count, reinterpret_cast<T*>(block + elementsAt));
            std::destroy_n(data(), count);
        }
        block_ = block;
    }

    void push_back(ModelArena& arena, T value)
    {
        const std::size_t count = size();
        if (count == capacity()) {
            if (count == maxSize)
                throw std::length_error("ArenaArray holds at most 65535 elements");
            reserve(arena, count == 0 ? 4 : 4 * count);
        }
        std::construct_at(data() + count, std::move(value));
        ++header().size;
    }

    // Destroys the elements; the array is empty and has no block.
    void clear() noexcept
    {
        if (block_)
            std::destroy_n(data(), size());
        block_ = nullptr;
    }

    std::size_t size() const noexcept { return block_ ? header().size : 0; }
    std::size_t capacity() const noexcept { return block_ ? header().capacity : 0; }
    bool empty() const noexcept { return size() == 0; }
    T* data() noexcept { return block_ ? std::launder(reinterpret_cast<T*>(block_ + elementsAt)) : nullptr; }
    const T* data() const noexcept { return const_cast<ArenaArray*>(this)->data(); }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + size(); }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size(); }
    T& operator[](std::size_t i) noexcept { return data()[i]; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }
    T& back() noexcept { return data()[size() - 1]; }
    const T& back() const noexcept { return data()[size() - 1]; }

private:
    struct Header {
        std::uint16_t size;
        std::uint16_t capacity;
    };
    // The elements start at the first offset behind the header that suits them.
    static constexpr std::size_t elementsAt = std::max(sizeof(Header), alignof(T));

    Header& header() const noexcept { return *std::launder(reinterpret_cast<Header*>(block_)); }

    std::byte* block_ = nullptr;
};
