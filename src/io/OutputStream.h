#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/uio.h>

// A buffered byte sink over a file, a string in memory, a function, or
// nothing at all.
// Writing appends to a large buffer; the target sees one call per buffer.
// A failed write is remembered, with its errno, so that flush() and close()
// can report it.
class BackgroundWriter;

class OutputStream {
public:
    OutputStream();                                   // discards everything
    OutputStream(std::FILE* file, bool closeAtEnd);   // writes to a file
    explicit OutputStream(std::string* memory);       // appends to a string
    // Hands each run of bytes to `sink`, a buffer at a time, so that what is
    // written need never be held whole.
    using Sink = std::function<void(const char* data, std::size_t size)>;
    explicit OutputStream(Sink sink);
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    void write(const char* data, std::size_t size)
    {
        if (size == 0)
            return;
        if (size <= capacity - used_) {
            std::memcpy(buffer_.get() + used_, data, size);
            used_ += size;
        } else {
            writeSlow(data, size);
        }
    }
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Bytes written to a file from where they are, with no copy: the
    // caller keeps them unchanged until the stream tells `written` (set by
    // onHeldWritten) that the runs held so far, up to the number it gives,
    // are out (heldRuns() counts them), when it writes a megabyte or more at
    // a time, or flushes. Other targets copy them.
    void writeHeld(const char* data, std::size_t size);
    void onHeldWritten(std::function<void(std::uint64_t runsOut)> written) { heldWritten_ = std::move(written); }
    std::uint64_t heldRuns() const { return heldRuns_; }
    // While on, a file's writes are made on a thread of their own, a
    // megabyte or more at a time (the buffer's bytes among the runs held
    // copied), while the caller goes on writing; a failure is found at the
    // next write, flush or close. pauseBackground() waits for the writes
    // under way and ends the thread until the next write, so that the
    // process can fork.
    void writeInBackground(bool on);
    void pauseBackground();
    // Readable once a write in the background has ended (-1: none under way);
    // then writeEnded() takes its end, telling `written` of the runs it held.
    int backgroundSignal() const;
    void writeEnded();
    // Starts writing what is held and buffered, unless a write is under way.
    void writeSoon();
    // For a file made for this stream alone: once a buffer's worth is
    // written, room for what follows is reserved in the file ahead of the
    // writes, in steps that grow with it, and close() cuts the file back to
    // what was written.
    void reserveAhead() { reserving_ = file_ != nullptr; }
    void put(char c)
    {
        if (used_ == capacity)
            drain();
        buffer_[used_++] = c;
    }
    void putSpaces(std::size_t count)
    {
        // Short runs, the usual padding, store a fixed 64 bytes and keep `count`.
        if (count <= 64 && capacity - used_ >= 64) {
            std::memset(buffer_.get() + used_, ' ', 64);
            used_ += count;
        } else if (count <= capacity - used_) {
            std::memset(buffer_.get() + used_, ' ', count);
            used_ += count;
        } else {
            putSpacesSlow(count);
        }
    }
    // Room for `size` bytes (at most `claimLimit`) written straight into the
    // buffer; advance() then keeps the first `used` of them.
    static constexpr std::size_t claimLimit = 1 << 15;
    char* claim(std::size_t size)
    {
        if (size > capacity - used_)
            drain();
        return buffer_.get() + used_;
    }
    void advance(std::size_t used) { used_ += used; }
    // The room left in the buffer after the bytes kept so far.
    std::size_t unused() const { return capacity - used_; }

    // The bytes written and not yet given to the target.
    std::size_t buffered() const { return used_ + heldBytes_; }
    // Those of them in the buffer, where they stand until the next write,
    // flush or close; a file's runs held come before them.
    std::string_view unsent() const { return {buffer_.get(), used_}; }

    bool flush();   // false when any write so far has failed
    bool close();   // flushes and closes the file; false on any failure
    bool failed() const { return failed_; }
    // The errno of the first failed write; 0 when none failed or none was told.
    int error() const { return error_; }

private:
    static constexpr std::size_t capacity = 1 << 20;
    void writeSlow(const char* data, std::size_t size);
    void putSpacesSlow(std::size_t count);
    void drain();
    void deliver(const char* data, std::size_t size);
    void deliverHeld();
    void handOver();
    void takeWritten(bool wait);
    void reserveFor(std::size_t size);
    bool trimReserved();

    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::FILE* file_ = nullptr;
    std::string* memory_ = nullptr;
    Sink sink_;
    // What is held, in order: the buffer's bytes from `marked_` on come after.
    std::vector<iovec> held_;
    std::size_t heldBytes_ = 0;
    std::size_t marked_ = 0;
    std::function<void(std::uint64_t)> heldWritten_;
    std::uint64_t heldRuns_ = 0;
    std::unique_ptr<BackgroundWriter> background_;
    // The lists given to the background and not yet known to be written,
    // each with the count of held runs it ends with.
    std::deque<std::pair<std::uint64_t, std::uint64_t>> lists_;
    std::uint64_t listsGiven_ = 0;
    bool closeAtEnd_ = false;
    bool reserving_ = false;
    std::uint64_t delivered_ = 0;   // bytes given to the file
    std::uint64_t reserved_ = 0;    // the end of the room reserved in it
    bool failed_ = false;
    int error_ = 0;
    void fail();
};
