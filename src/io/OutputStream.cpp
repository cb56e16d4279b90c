#include "io/OutputStream.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "io/BackgroundWriter.h"

namespace {
// The most runs one writev takes on Linux (UIO_MAXIOV).
constexpr std::size_t mostRuns = 1024;
// The most room reserved at a time.
constexpr std::uint64_t mostReserved = std::uint64_t{128} << 20;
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

void OutputStream::writeInBackground(bool on)
{
    if (on && file_ && !background_) {
        background_ = std::make_unique<BackgroundWriter>();
    } else if (!on && background_) {
        handOver();
        takeWritten(true);
        background_.reset();
    }
}

int OutputStream::backgroundSignal() const
{
    return background_ && !lists_.empty() ? background_->signal() : -1;
}

void OutputStream::writeEnded()
{
    takeWritten(false);
}

void OutputStream::writeSoon()
{
    if (background_ && used_ + heldBytes_ > 0)
        handOver();
}

void OutputStream::pauseBackground()
{
    if (!background_)
        return;
    takeWritten(true);
    background_->stop();
}

// The runs held and the buffer's bytes among them go to the background, the
// buffer's bytes copied, so that the buffer can be written into again.
void OutputStream::handOver()
{
    takeWritten(false);
    if (used_ > marked_)
        held_.push_back(iovec{buffer_.get() + marked_, used_ - marked_});
    const auto inBuffer = [this](const iovec& run) {
        return static_cast<const char*>(run.iov_base) >= buffer_.get() &&
               static_cast<const char*>(run.iov_base) < buffer_.get() + capacity;
    };
    BackgroundWriter::Writes writes;
    std::size_t size = 0;
    for (const iovec& run : held_) {
        size += run.iov_len;
        if (inBuffer(run))
            writes.own.insert(writes.own.end(), static_cast<const char*>(run.iov_base),
                              static_cast<const char*>(run.iov_base) + run.iov_len);
    }
    std::size_t at = 0;
    for (iovec& run : held_) {
        if (inBuffer(run)) {
            run.iov_base = writes.own.data() + at;
            at += run.iov_len;
        }
    }
    errno = 0;
    if (!failed_ && std::fflush(file_) != 0)
        fail();
    if (!failed_ && size > 0) {
        reserveFor(size);
        delivered_ += size;
        writes.runs = std::move(held_);
        writes.tag = ++listsGiven_;
        lists_.emplace_back(writes.tag, heldRuns_);
        background_->start(::fileno(file_), std::move(writes));
    } else if (failed_ && heldWritten_) {
        heldWritten_(heldRuns_);
    }
    held_.clear();
    heldBytes_ = 0;
    used_ = 0;
    marked_ = 0;
}

// The end of the lists written since the last look: the runs they held are
// out, or the stream has failed.
void OutputStream::takeWritten(bool wait)
{
    if (!background_ || lists_.empty())
        return;
    const BackgroundWriter::Written written = wait ? background_->wait() : background_->taken();
    if (written.error != 0 && !failed_) {
        failed_ = true;
        error_ = written.error;
    }
    if (!written.any)
        return;
    std::optional<std::uint64_t> runsOut;
    while (!lists_.empty() && lists_.front().first <= written.tag) {
        runsOut = lists_.front().second;
        lists_.pop_front();
    }
    if (runsOut && heldWritten_)
        heldWritten_(failed_ ? heldRuns_ : *runsOut);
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
        takeWritten(true);
        reserveFor(size);
        errno = 0;
        if (!failed_ && std::fwrite(data, 1, size, file_) != size)
            fail();
        delivered_ += size;
    }
}

// Written into room reserved beforehand, a file system finds the file's
// blocks once for each step rather than page by page as the writes come
// (ext4's delayed allocation): writing a large listing takes a third less
// time. A file system that cannot reserve room is written as it is.
void OutputStream::reserveFor(std::size_t size)
{
    if (!reserving_ || failed_ || delivered_ + size <= reserved_ || delivered_ + size < capacity)
        return;
    const std::uint64_t from = std::max(reserved_, delivered_);
    const std::uint64_t step = std::max<std::uint64_t>(size, std::min(mostReserved, delivered_ + size));
    // A reservation that fails may have taken part of the room: it is cut
    // back with the rest.
    reserving_ = ::fallocate(::fileno(file_), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                             static_cast<off_t>(step)) == 0;
    reserved_ = from + step;
}

// The room reserved past the end is given back.
bool OutputStream::trimReserved()
{
    if (reserved_ <= delivered_ || failed_)
        return true;
    reserved_ = 0;
    errno = 0;
    if (::ftruncate(::fileno(file_), static_cast<off_t>(delivered_)) == 0)
        return true;
    fail();
    return false;
}

void OutputStream::drain()
{
    if (background_) {
        handOver();
        return;
    }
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
        heldWritten_(heldRuns_);
}

void OutputStream::writeHeld(const char* data, std::size_t size)
{
    if (!file_) {
        write(data, size);
        ++heldRuns_;
        if (heldWritten_)
            heldWritten_(heldRuns_);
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
    ++heldRuns_;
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
    std::size_t size = 0;
    for (const iovec& run : held_)
        size += run.iov_len;
    reserveFor(size);
    delivered_ += size;
    if (const int error = writeRuns(::fileno(file_), held_.data(), held_.size()); error != 0) {
        errno = error;
        fail();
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
    takeWritten(true);
    errno = 0;
    if (file_ && !failed_ && std::fflush(file_) != 0)
        fail();
    return !failed_;
}

bool OutputStream::close()
{
    bool ok = flush();
    if (background_)
        background_->stop();
    if (file_ && !trimReserved())
        ok = false;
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
