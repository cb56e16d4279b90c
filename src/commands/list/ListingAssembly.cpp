#include "commands/list/ListingAssembly.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "assemble/ClassAssembly.h"

namespace listing {
namespace {
// The largest listing held whole and assembled after it ends.
constexpr std::size_t largestHeld = std::size_t{4} << 20;
constexpr std::size_t pipeRoom = std::size_t{1} << 20;
constexpr std::size_t assemblerStack = std::size_t{2} << 20;
}  // namespace

ListingPipe::ListingPipe() : ring_(pipeRoom) {}

void ListingPipe::write(const char* data, std::size_t size)
{
    std::unique_lock lock(mutex_);
    while (size > 0 && !stopped_) {
        changed_.wait(lock, [&] { return held_ < ring_.size() || stopped_; });
        if (stopped_)
            return;
        const std::size_t end = (first_ + held_) % ring_.size();
        const std::size_t part = std::min({size, ring_.size() - held_, ring_.size() - end});
        std::memcpy(ring_.data() + end, data, part);
        held_ += part;
        data += part;
        size -= part;
        changed_.notify_all();
    }
}

void ListingPipe::close()
{
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::size_t ListingPipe::read(char* room, std::size_t size)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_ > 0 || closed_; });
    const std::size_t part = std::min({size, held_, ring_.size() - first_});
    std::memcpy(room, ring_.data() + first_, part);
    first_ = (first_ + part) % ring_.size();
    held_ -= part;
    changed_.notify_all();
    return part;
}

void ListingPipe::stopReading()
{
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

ListingAssembly::~ListingAssembly()
{
    join();
}

void ListingAssembly::join()
{
    if (!running_)
        return;
    pipe_->close();
    pthread_join(assembler_, nullptr);
    running_ = false;
}

void* ListingAssembly::assembleFromPipe(void* self)
{
    ListingAssembly& assembly = *static_cast<ListingAssembly*>(self);
    try {
        assemble::ListingLines lines(*assembly.pipe_);
        assembly.outcome_ = assembly.assembleFrom(lines);
    } catch (const std::bad_alloc&) {
        assembly.outOfMemory_ = true;
    } catch (const std::exception& error) {
        assembly.outcome_ = error.what();
    }
    assembly.pipe_->stopReading();
    return nullptr;
}

std::string ListingAssembly::assembleFrom(assemble::ListingLines& lines) const
{
    try {
        const assemble::AssembledClass made = assemble::assembleClass(lines, {false, expected_.size()});
        if (const assemble::TextLine* after = lines.peek())
            return std::to_string(after->number) + ": a line after the class's end";
        const bool same = made.bytes.size() == expected_.size() &&
                          std::equal(made.bytes.begin(), made.bytes.end(), expected_.begin());
        return same ? std::string() : "differs";
    } catch (const assemble::TextFault& fault) {
        return assemble::placeOf(fault) + ": " + fault.what;
    }
}

void ListingAssembly::feed(const char* data, std::size_t size)
{
    // A stream may hand its last bytes over as it is destroyed, where
    // nothing may be thrown: running out of memory is told by finish.
    if (feedFailed_ || whole_)
        return;
    try {
        take(data, size);
    } catch (const std::bad_alloc&) {
        feedFailed_ = true;
        std::string().swap(held_);
    }
}

void ListingAssembly::take(const char* data, std::size_t size)
{
    if (pipe_) {
        pipe_->write(data, size);
        return;
    }
    if (held_.size() + size <= largestHeld) {
        // Room for the most held, made at once: grown step by step, the
        // text would be copied and its pages faulted in again at each step.
        if (held_.empty())
            held_.reserve(largestHeld);
        held_.append(data, size);
        return;
    }
    // Too large to hold: assembled from here on as it is made, on a thread
    // whose stack is no larger than the assembler's bounded depth needs (the
    // default is the process's stack limit, address space that a run under
    // a limit cannot spare).
    pipe_ = std::make_unique<ListingPipe>();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, assemblerStack);
    const int error = pthread_create(&assembler_, &attributes, assembleFromPipe, this);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        pipe_.reset();
        throw std::bad_alloc();
    }
    running_ = true;
    pipe_->write(held_.data(), held_.size());
    std::string().swap(held_);
    pipe_->write(data, size);
}

void ListingAssembly::assembleWhole(std::string_view listing)
{
    whole_ = true;
    try {
        assemble::ListingLines lines(listing);
        outcome_ = assembleFrom(lines);
    } catch (const std::bad_alloc&) {
        // Told by finish, as a thread's, once the listing has gone on.
        outOfMemory_ = true;
    }
}

std::string ListingAssembly::finish()
{
    if (whole_) {
        if (outOfMemory_)
            throw std::bad_alloc();
        return outcome_;
    }
    if (feedFailed_) {
        join();
        throw std::bad_alloc();
    }
    if (!pipe_) {
        assemble::ListingLines lines(held_);
        return assembleFrom(lines);
    }
    join();
    if (outOfMemory_)
        throw std::bad_alloc();
    return outcome_;
}

}  // namespace listing
