#include "constpool/ByteStore.h"

#include <algorithm>

std::uint8_t* ByteStore::allocate(std::size_t size)
{
    if (size > freeSize_) {
        // A run as long as a block gets one of its own; the free room of the
        // current block then stays for the runs after it.
        const bool ownBlock = size >= nextBlock_;
        const std::size_t blockSize = ownBlock ? size : nextBlock_;
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(blockSize));
        nextBlock_ = std::min(nextBlock_ * 2, largestBlock);
        if (ownBlock)
            return blocks_.back().get();
        free_ = blocks_.back().get();
        freeSize_ = blockSize;
    }
    std::uint8_t* room = free_;
    free_ += size;
    freeSize_ -= size;
    return room;
}

void ByteStore::clear()
{
    blocks_.clear();
    nextBlock_ = firstBlock;
    free_ = nullptr;
    freeSize_ = 0;
}
