#include "io/OutputStream.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <unistd.h>

namespace {
// The most runs one writev takes on Linux (UIO_MAXIOV).
constexpr std::size_t mostRuns = 1024;
}  // namespace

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
        errno = 0;
        if (!failed_ && std::fwrite(data, 1, size, file_) != size)
            fail();
    }
}

void OutputStream::drain()
{
    if (held_.empty()) {
        deliver(buffer_.get(), used_);
        used_ = 0;
        return;
    }
    if (used_ > marked_)
        held_.push_back(iovec{buffer_.get() + marked_, used_ - marked_});
    deliverHeld();
    held_.clear();
    heldBytes_ = 0;
    used_ = 0;
    marked_ = 0;
    if (heldWritten_)
        heldWritten_();
}

void OutputStream::writeHeld(const char* data, std::size_t size)
{
    if (!file_) {
        write(data, size);
        if (heldWritten_)
            heldWritten_();
        return;
    }
    if (size == 0)
        return;
    if (held_.size() + 2 > mostRuns)
        drain();
    if (used_ > marked_)
        held_.push_back(iovec{buffer_.get() + marked_, used_ - marked_});
    marked_ = used_;
    held_.push_back(iovec{const_cast<char*>(data), size});
    heldBytes_ += size;
    if (heldBytes_ + used_ >= capacity)
        drain();
}

// The runs held, in as few calls as the kernel takes them, after what the
// file's own buffer may hold.
void OutputStream::deliverHeld()
{
    errno = 0;
    if (failed_ || std::fflush(file_) != 0) {
        if (!failed_)
            fail();
        return;
    }
    const int fd = ::fileno(file_);
    iovec* runs = held_.data();
    std::size_t left = held_.size();
    while (left > 0) {
        const ssize_t written = ::writev(fd, runs, static_cast<int>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail();
            return;
        }
        auto done = static_cast<std::size_t>(written);
        while (left > 0 && done >= runs->iov_len) {
            done -= runs->iov_len;
            ++runs;
            --left;
        }
        if (left > 0) {
            runs->iov_base = static_cast<char*>(runs->iov_base) + done;
            runs->iov_len -= done;
        }
    }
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
        file_ = nullptr;
    }
    return ok;
}
