#include "constpool/ByteStore.h"

#include <algorithm>

std::uint8_t* ByteStore::allocate(std::size_t size)
{
    if (size > freeSize_) {
        if (size >= nextBlock_) {
            // A run as long as a block gets one of its own; the free room of
            // the current block stays for the runs after it.
            blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(size));
            nextBlock_ = std::min(nextBlock_ * 2, largestBlock);
            return blocks_.back().get();
        }
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(nextBlock_));
        free_ = blocks_.back().get();
        freeSize_ = nextBlock_;
        nextBlock_ = std::min(nextBlock_ * 2, largestBlock);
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
