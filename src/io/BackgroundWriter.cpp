#include "io/BackgroundWriter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// The lists that may wait at once: enough that the thread always has the
// next, few enough that what they hold stays small.
constexpr std::size_t mostWaiting = 4;
}  // namespace

int writeRuns(int fd, iovec* runs, std::size_t count)
{
    // The most runs one writev takes on Linux (UIO_MAXIOV).
    constexpr std::size_t mostRuns = 1024;
    while (count > 0) {
        const ssize_t written = ::writev(fd, runs, static_cast<int>(std::min(count, mostRuns)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        auto done = static_cast<std::size_t>(written);
        while (count > 0 && done >= runs->iov_len) {
            done -= runs->iov_len;
            ++runs;
            --count;
        }
        if (count > 0) {
            runs->iov_base = static_cast<char*>(runs->iov_base) + done;
            runs->iov_len -= done;
        }
    }
    return 0;
}

BackgroundWriter::BackgroundWriter() : signal_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

BackgroundWriter::~BackgroundWriter()
{
    stop();
    if (signal_ >= 0)
        ::close(signal_);
}

void BackgroundWriter::start(int fd, Writes writes)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < mostWaiting; });
    fd_ = fd;
    waiting_.push_back(std::move(writes));
    if (!thread_.joinable() && !alone_)
        startThread();
    // Where no thread could be made (a process short of memory), the
    // caller writes.
    while (alone_ && !waiting_.empty())
        writeNext(lock);
    lock.unlock();
    changed_.notify_all();
}

void BackgroundWriter::startThread()
{
    // The signals sent to the process reach the thread that runs the
    // program, as they would without this one; those its own writes raise
    // (a closed pipe, a file too large) act as they would there.
    sigset_t others;
    sigset_t before;
    ::sigfillset(&others);
    for (const int own : {SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::sigdelset(&others, own);
    ::pthread_sigmask(SIG_SETMASK, &others, &before);
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
        alone_ = true;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

BackgroundWriter::Written BackgroundWriter::takeLocked()
{
    std::uint64_t count = 0;
    if (signal_ >= 0 && ::read(signal_, &count, sizeof count) < 0) {
        // nothing was signalled since the last look
    }
    const Written written = written_;
    written_.any = false;
    return written;
}

BackgroundWriter::Written BackgroundWriter::taken()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return takeLocked();
}

BackgroundWriter::Written BackgroundWriter::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
    return takeLocked();
}

bool BackgroundWriter::idle()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.empty() && !writing_;
}

void BackgroundWriter::stop()
{
    if (!thread_.joinable())
        return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    stopping_ = false;
}

void BackgroundWriter::serve()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty())
            return;
        writeNext(lock);
    }
}

// The first list waiting, written with the lock let go meanwhile; after a
// write that failed, nothing more is written.
void BackgroundWriter::writeNext(std::unique_lock<std::mutex>& lock)
{
    Writes writes = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    const bool failed = written_.error != 0;
    const int fd = fd_;
    lock.unlock();
    const int error = failed ? 0 : writeRuns(fd, writes.runs.data(), writes.runs.size());
    lock.lock();
    writing_ = false;
    written_.any = true;
    written_.tag = writes.tag;
    if (written_.error == 0)
        written_.error = error;
    changed_.notify_all();
    const std::uint64_t one = 1;
    if (signal_ >= 0 && ::write(signal_, &one, sizeof one) < 0) {
        // the count is full: readable all the same
    }
}
