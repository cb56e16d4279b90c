/*
 * Maps and unmaps the memory that a worker and its parent share, and copies the worker's bytes
 * into it; put() alone tells the parent nothing, wrote() does that afterwards.
 */
#include "run/SharedRing.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/mman.h>

static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the ring's counters are shared between processes");

std::shared_ptr<SharedRing> SharedRing::make(std::size_t size, std::string& failure)
{
    void* mapping = ::mmap(nullptr, headerRoom + size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        failure = std::string("cannot start a worker: ") + std::strerror(errno);
        return nullptr;
    }
    // The counters start at 0 here, before anyone can use the ring.
    std::construct_at(static_cast<Header*>(mapping));
    return std::make_shared<SharedRing>(Mapped{}, mapping, size);
}

SharedRing::~SharedRing()
{
    if (mapping_)
        ::munmap(mapping_, headerRoom + size_);
}

void SharedRing::put(std::uint64_t written, const char* data, std::size_t size)
{
    // In a ring of 100 bytes, 70 bytes at position 250 go 50 to offset 50 and 20 to the front.
    const std::size_t start = static_cast<std::size_t>(written % size_);
    const std::size_t first = std::min(size, size_ - start);
    std::memcpy(bytes() + start, data, first);
    std::memcpy(bytes(), data + first, size - first);
}

void SharedRing::unmapInChild()
{
    if (mapping_)
        ::munmap(mapping_, headerRoom + size_);
    // Keeps the destructor from unmapping it again.
    mapping_ = nullptr;
}
