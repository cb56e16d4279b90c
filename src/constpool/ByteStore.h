#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Holds the bytes of a pool's Utf8 and Unicode entries in a few large blocks,
// so that a pool of many long texts costs a handful of allocations rather
// than one for each text (and as many frees at the end).
class ByteStore {
public:
    // Room for `size` bytes, kept until clear() or the end of the store.
    std::uint8_t* allocate(std::size_t size);
    void clear();

private:
    // Blocks start small, so that a small pool stays small, and double up to
    // the largest size; a longer run gets a block of its own.
    static constexpr std::size_t firstBlock = 1 << 12;
    static constexpr std::size_t largestBlock = 1 << 20;

    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t nextBlock_ = firstBlock;
    std::uint8_t* free_ = nullptr;
    std::size_t freeSize_ = 0;
};
