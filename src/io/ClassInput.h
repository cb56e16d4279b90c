#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/ListingOptions.h"

class Console;

// A reader over the input class file: a cursor over its bytes, the only
// way the model reads, handed to every read. Values are big-endian. The
// first read that meets the end of the input raises "reached EOF"; no byte
// is ever invented. Whoever makes a reader also says how the class is read
// and which console takes what the read has to say.
class ClassInput {
public:
    explicit ClassInput(Console& console, Reading reading = Reading::Early) : reading_(reading), console_(&console)
    {
    }
    // `size` is the file's size when it is known (a regular file); it lets a
    // run of bytes that the rest of the input cannot hold fail at once.
    ClassInput(Console& console, std::FILE* file, std::optional<std::uint64_t> size = {},
               Reading reading = Reading::Early)
        : reading_(reading), console_(&console)
    {
        setFile(file, size);
    }
    ClassInput(const ClassInput&) = delete;
    ClassInput& operator=(const ClassInput&) = delete;

    void setFile(std::FILE* file, std::optional<std::uint64_t> size = {});
    void setMemory(const std::uint8_t* data, std::size_t size);
    void reset() { setFile(nullptr); }

    Reading reading() const { return reading_; }
    bool current() const { return reading_ == Reading::Current; }
    Console& console() const { return *console_; }

    std::uint8_t readU1()
    {
        if (pos_ < end_) {
            ++bytesRead_;
            return buffer_[pos_++];
        }
        return readU1Slow();
    }
    std::uint16_t readU2()
    {
        std::uint16_t high = readU1();
        return static_cast<std::uint16_t>(high << 8 | readU1());
    }
    std::uint32_t readU4()
    {
        std::uint32_t high = readU2();
        return high << 16 | readU2();
    }
    // Reads `count` bytes into `out` (replacing its contents). Memory grows
    // only with the bytes really read.
    void readBytes(std::uint32_t count, std::vector<std::uint8_t>& out);
    // Reads `count` bytes into the `count` bytes of room at `out`.
    void readInto(std::uint8_t* out, std::size_t count);
    // In a window, the `count` bytes where they already are, with no copy;
    // elsewhere the room that `makeRoom()` returns, filled as readRun does.
    template <class MakeRoom>
    const std::uint8_t* readInPlace(std::uint32_t count, MakeRoom makeRoom)
    {
        if (windowed_) {
            failIfBeyondInput(count);
            const std::uint8_t* here = buffer_ + pos_;
            pos_ += count;
            bytesRead_ += count;
            return here;
        }
        return readRun(count, makeRoom);
    }
    // The next `count` bytes where they stand, when they are already in
    // memory; null otherwise. Nothing is read.
    const std::uint8_t* peek(std::uint32_t count) const { return end_ - pos_ < count ? nullptr : buffer_ + pos_; }
    // Outside a window, when the next `count` bytes are already in memory in
    // one run: reads them and returns where they stand, valid until the next
    // read outside a window. Null otherwise, and nothing is read.
    const std::uint8_t* takeBuffered(std::uint32_t count)
    {
        if (windowed_ || end_ - pos_ < count)
            return nullptr;
        const std::uint8_t* here = buffer_ + pos_;
        pos_ += count;
        bytesRead_ += count;
        return here;
    }
    // Reads `count` bytes into the room that `makeRoom()` returns, made only
    // once the input is known to hold them: at once when it is, otherwise
    // after they have arrived (gathered as readBytes does).
    template <class MakeRoom>
    std::uint8_t* readRun(std::uint32_t count, MakeRoom makeRoom)
    {
        if (count <= knownToHold()) {
            std::uint8_t* room = makeRoom();
            readInto(room, count);
            return room;
        }
        std::vector<std::uint8_t> arrived;
        readBytes(count, arrived);
        std::uint8_t* room = makeRoom();
        std::memcpy(room, arrived.data(), count);
        return room;
    }

    // How many bytes the input is known to hold from here on: those already
    // buffered and, when its size is known, the rest of the file.
    std::uint64_t knownToHold() const { return (end_ - pos_) + remainingInFile_.value_or(0); }
    // How many of `count` items of at least `itemBytes` bytes each the input
    // is known to hold: room made for that many is never more than the
    // input can fill.
    std::size_t countThatFits(std::size_t count, std::size_t itemBytes) const
    {
        return static_cast<std::size_t>(std::min<std::uint64_t>(count, knownToHold() / itemBytes));
    }

    // True when the input holds no further byte; consumes one byte if there is.
    bool atEnd();
    // Every byte left in the input, read into `out` (outside a window).
    void readRest(std::vector<std::uint8_t>& out);
    std::uint32_t bytesRead() const { return bytesRead_; }
    // True once a read has met the end of the input.
    bool endReached() const { return endReached_; }

    // Raised by a read that would go past the end of a window.
    struct PastWindow {};

    // A reader of `body` alone, bytes that stood at `offset` in the input,
    // read the same way as this one: its bytesRead goes on counting input
    // offsets, and a read past the body's end raises PastWindow. This reader
    // is left as it is; windows nest.
    ClassInput window(std::span<const std::uint8_t> body, std::uint32_t offset) const
    {
        return ClassInput(body, offset, reading_, *console_);
    }
    bool inWindow() const { return windowed_; }
    // In a window: true when every byte of the body has been read.
    bool usedUp() const { return pos_ == end_; }

private:
    // A window: a memory input with no file behind it.
    ClassInput(std::span<const std::uint8_t> body, std::uint32_t offset, Reading reading, Console& console)
        : buffer_(body.data()), end_(body.size()), bytesRead_(offset), windowed_(true), remainingInFile_(0),
          reading_(reading), console_(&console)
    {
    }

    std::uint8_t readU1Slow();
    bool refill();
    void failIfBeyondInput(std::uint64_t count);
    // The end of the input, or of the window, has been met.
    [[noreturn]] void failAtEnd();

    // The bytes in memory and the next to read of them first: the fast path.
    const std::uint8_t* buffer_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint32_t bytesRead_ = 0;
    bool endReached_ = false;
    bool windowed_ = false;
    std::FILE* inputFile_ = nullptr;
    std::optional<std::uint64_t> remainingInFile_;
    std::vector<std::uint8_t> chunk_;
    Reading reading_;
    Console* console_;
};
