/*
 * Hands out memory by moving free_ forward through the current block and opens a new block when a
 * request does not fit, with blocks_ owning them until release().
 */
#include "core/ModelArena.h"

#include <cstdint>

void* ModelArena::do_allocate(std::size_t bytes, std::size_t alignment)
{
    // Blocks come from operator new[], aligned for every fundamental type;
    // the model asks for no more.
    if (alignment > alignof(std::max_align_t))
        throw std::bad_alloc();
    bytes = std::max<std::size_t>(bytes, 1);
    // The mask relies on alignment being a power of two: an address ending in hex 5 with alignment
    // 8 gives padding 3.
    const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(free_) & (alignment - 1);
    const std::size_t padding = misaligned ? alignment - misaligned : 0;
    // Padding is compared first, so the subtraction cannot wrap around.
    if (free_ && padding <= freeSize_ && bytes <= freeSize_ - padding) {
        std::byte* room = free_ + padding;
        free_ = room + bytes;
        freeSize_ -= padding + bytes;
        return room;
    }
    const bool ownBlock = bytes >= nextBlock_;
    const std::size_t blockSize = ownBlock ? bytes : nextBlock_;
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
    nextBlock_ = std::min(nextBlock_ * 2, largestBlock);
    std::byte* block = blocks_.back().get();
    if (!ownBlock) {
        free_ = block + bytes;
        freeSize_ = blockSize - bytes;
    }
    return block;
}

void ModelArena::release() noexcept
{
    blocks_.clear();
    nextBlock_ = firstBlock;
    free_ = nullptr;
    freeSize_ = 0;
}
