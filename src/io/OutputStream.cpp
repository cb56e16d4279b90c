/*
 * Collects output in one buffer and hands it on when full, flushed or closed. Small writes are
 * copied, while a run of at least the buffer's capacity goes straight to the target after the
 * buffered bytes, which keeps the order. After the first file error later file writes are dropped,
 * and flush() and close() return false.
 */
#include "io/OutputStream.h"

#include <algorithm>
#include <cerrno>
#include <utility>

OutputStream::OutputStream() : buffer_(new char[capacity]) {}

OutputStream::OutputStream(std::FILE* file, bool closeAtEnd)
    : buffer_(new char[capacity]), file_(file), closeAtEnd_(closeAtEnd)
{
    // A file of its own, not yet written, needs no second buffer: each full
    // buffer then reaches the file in one write rather than a short one and
    // the rest.
    if (closeAtEnd_)
        std::setvbuf(file_, nullptr, _IONBF, 0);
}

OutputStream::OutputStream(std::string* memory) : buffer_(new char[capacity]), memory_(memory) {}

OutputStream::OutputStream(Sink sink) : buffer_(new char[capacity]), sink_(std::move(sink)) {}

OutputStream::~OutputStream()
{
    close();
}

void OutputStream::fail()
{
    // Only the first failure sets the errno, so a later one cannot hide the cause.
    if (!failed_)
        error_ = errno;
    failed_ = true;
}

void OutputStream::deliver(const char* data, std::size_t size)
{
    if (size == 0)
        return;
    if (memory_) {
        memory_->append(data, size);
    } else if (sink_) {
        sink_(data, size);
    } else if (file_) {
        // Cleared first, so that a failure which sets no errno is not reported with a stale one.
        errno = 0;
        if (!failed_ && std::fwrite(data, 1, size, file_) != size)
            fail();
    }
}

void OutputStream::drain()
{
    deliver(buffer_.get(), used_);
    used_ = 0;
}

void OutputStream::writeSlow(const char* data, std::size_t size)
{
    drain();
    if (size >= capacity) {
        deliver(data, size);
        return;
    }
    std::memcpy(buffer_.get(), data, size);
    used_ = size;
}

void OutputStream::putSpacesSlow(std::size_t count)
{
    while (count > 0) {
        if (used_ == capacity)
            drain();
        std::size_t chunk = std::min(count, capacity - used_);
        std::memset(buffer_.get() + used_, ' ', chunk);
        used_ += chunk;
        count -= chunk;
    }
}

bool OutputStream::flush()
{
    drain();
    errno = 0;
    if (file_ && !failed_ && std::fflush(file_) != 0)
        fail();
    return !failed_;
}

bool OutputStream::close()
{
    bool ok = flush();
    if (file_ && closeAtEnd_) {
        errno = 0;
        if (std::fclose(file_) != 0) {
            ok = false;
            fail();
        }
        // Forgetting the file keeps the destructor's close() from closing it a second time.
        file_ = nullptr;
    }
    return ok;
}
