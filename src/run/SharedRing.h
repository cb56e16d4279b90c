#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The bytes of listings that a worker hands its parent, in memory the two
// share, so that they reach the output with one copy: a ring that the worker
// writes at positions that only grow and the parent reads in the same order,
// telling the worker how far it has read. The ring also tells how many jobs
// the worker has begun and where their output is, for the parent to know
// which one it died in and what of it was made. Made by
// the parent before the worker is forked; both keep it mapped.
class SharedRing {
public:
    // A ring of `size` bytes; null, with why in `failure`, when it cannot be made.
    static std::shared_ptr<SharedRing> make(std::size_t size, std::string& failure);
private:
    struct Mapped {};   // only make() maps one
public:
    SharedRing(Mapped, void* mapping, std::size_t size) : mapping_(mapping), size_(size) {}
    ~SharedRing();
    SharedRing(const SharedRing&) = delete;
    SharedRing& operator=(const SharedRing&) = delete;

    std::size_t size() const { return size_; }

    // The worker's side: the room left once `written` bytes have been
    // written; `size` bytes put at position `written`, at most that room.
    std::size_t room(std::uint64_t written) const { return size_ - static_cast<std::size_t>(written - consumed()); }
    void put(std::uint64_t written, const char* data, std::size_t size);
    // Job number `jobs` begins, its output at `written`.
    void begin(std::uint64_t jobs, std::uint64_t written)
    {
        header()->start.store(written, std::memory_order_relaxed);
        header()->begun.store(jobs, std::memory_order_release);
    }
    // The bytes put so far, for the parent to find those of a job whose worker dies.
    void wrote(std::uint64_t written) { header()->written.store(written, std::memory_order_release); }

    // The parent's side: the bytes from `at` on, `size` of them, given to
    // `each` in one run or two (where the ring wraps); then the bytes up
    // to `end` given back to the worker.
    template <class Each>
    void read(std::uint64_t at, std::size_t size, Each each) const
    {
        const std::size_t start = static_cast<std::size_t>(at % size_);
        const std::size_t first = std::min(size, size_ - start);
        each(std::string_view(bytes() + start, first));
        if (first < size)
            each(std::string_view(bytes(), size - first));
    }
    void consume(std::uint64_t end) { header()->consumed.store(end, std::memory_order_release); }
    std::uint64_t consumed() const { return header()->consumed.load(std::memory_order_acquire); }
    std::uint64_t begun() const { return header()->begun.load(std::memory_order_acquire); }
    // Where the output of the job begun last starts, and where all output ends.
    std::uint64_t start() const { return header()->start.load(std::memory_order_acquire); }
    std::uint64_t written() const { return header()->written.load(std::memory_order_acquire); }

    // In a forked worker, the rings of the other workers are let go without
    // a word to them.
    void unmapInChild();

private:
    struct Header {
        std::atomic<std::uint64_t> consumed;
        std::atomic<std::uint64_t> begun;
        std::atomic<std::uint64_t> start;
        std::atomic<std::uint64_t> written;
    };
    static constexpr std::size_t headerRoom = 4096;   // the ring starts on a page of its own

    Header* header() const { return static_cast<Header*>(mapping_); }
    char* bytes() const { return static_cast<char*>(mapping_) + headerRoom; }

    void* mapping_;
    std::size_t size_;
};
