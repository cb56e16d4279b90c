#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

// The process-wide reader over the input class file: the only way the model
// reads. Values are big-endian. The first read that meets the end of the
// input raises "reached EOF"; no byte is ever invented.
class ClassInput {
public:
    ClassInput() { setFile(nullptr); }
    // `size` is the file's size when it is known (a regular file); it lets a
    // run of bytes that the rest of the input cannot hold fail at once.
    explicit ClassInput(std::FILE* file, std::optional<std::uint64_t> size = {}) { setFile(file, size); }

    static void setFile(std::FILE* file, std::optional<std::uint64_t> size = {});
    static void setMemory(const std::uint8_t* data, std::size_t size);
    static void reset() { setFile(nullptr); }

    static std::uint8_t readU1()
    {
        if (pos_ < end_) {
            ++bytesRead_;
            return buffer_[pos_++];
        }
        return readU1Slow();
    }
    static std::uint16_t readU2()
    {
        std::uint16_t high = readU1();
        return static_cast<std::uint16_t>(high << 8 | readU1());
    }
    static std::uint32_t readU4()
    {
        std::uint32_t high = readU2();
        return high << 16 | readU2();
    }
    // Reads `count` bytes into `out` (replacing its contents). Memory grows
    // only with the bytes really read.
    static void readBytes(std::uint32_t count, std::vector<std::uint8_t>& out);
    // Reads `count` bytes into the `count` bytes of room at `out`.
    static void readInto(std::uint8_t* out, std::size_t count);
    // In a window, the `count` bytes where they already are, with no copy;
    // elsewhere the room that `makeRoom()` returns, filled as readRun does.
    template <class MakeRoom>
    static const std::uint8_t* readInPlace(std::uint32_t count, MakeRoom makeRoom)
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
    static const std::uint8_t* peek(std::uint32_t count) { return end_ - pos_ < count ? nullptr : buffer_ + pos_; }
    // Outside a window, when the next `count` bytes are already in memory in
    // one run: reads them and returns where they stand, valid until the next
    // read outside a window. Null otherwise, and nothing is read.
    static const std::uint8_t* takeBuffered(std::uint32_t count)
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
    static std::uint8_t* readRun(std::uint32_t count, MakeRoom makeRoom)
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
    static std::uint64_t knownToHold() { return (end_ - pos_) + remainingInFile_.value_or(0); }
    // How many of `count` items of at least `itemBytes` bytes each the input
    // is known to hold: room made for that many is never more than the
    // input can fill.
    static std::size_t countThatFits(std::size_t count, std::size_t itemBytes)
    {
        return static_cast<std::size_t>(std::min<std::uint64_t>(count, knownToHold() / itemBytes));
    }

    // True when the input holds no further byte; consumes one byte if there is.
    static bool atEnd();
    static std::uint32_t bytesRead() { return bytesRead_; }
    // True once a read has met the end of the input.
    static bool endReached() { return endReached_; }

    static bool inWindow() { return windowed_; }

    // Raised by a read that would go past the end of a window.
    struct PastWindow {};

    // While it lasts, reads come from `body` alone, bytes that stood at
    // `offset` in the input: bytesRead goes on counting input offsets, and a
    // read past the body's end raises PastWindow. Afterwards the reader is
    // as it was, however the scope ends. Windows nest.
    class Window {
    public:
        Window(std::span<const std::uint8_t> body, std::uint32_t offset);
        ~Window();
        Window(const Window&) = delete;
        Window& operator=(const Window&) = delete;

        // True when every byte of the body has been read.
        bool usedUp() const { return ClassInput::pos_ == ClassInput::end_; }

    private:
        // The reader's state outside the window.
        std::FILE* file_;
        const std::uint8_t* buffer_;
        std::size_t pos_;
        std::size_t end_;
        bool endReached_;
        bool windowed_;
        std::uint32_t bytesRead_;
        std::optional<std::uint64_t> remainingInFile_;
    };

private:
    static std::uint8_t readU1Slow();
    static bool refill();
    static void failIfBeyondInput(std::uint64_t count);
    // The end of the input, or of the window, has been met.
    [[noreturn]] static void failAtEnd();

    static inline std::FILE* inputFile_ = nullptr;
    static inline const std::uint8_t* buffer_ = nullptr;
    static inline std::size_t pos_ = 0;
    static inline std::size_t end_ = 0;
    static inline bool endReached_ = false;
    static inline bool windowed_ = false;
    static inline std::uint32_t bytesRead_ = 0;
    static inline std::optional<std::uint64_t> remainingInFile_;
    static inline std::vector<std::uint8_t> chunk_;
};

// A window is a memory input with no file behind it; the state it replaces
// is kept in the window object and put back by its destructor.
inline ClassInput::Window::Window(std::span<const std::uint8_t> body, std::uint32_t offset)
    : file_(inputFile_), buffer_(ClassInput::buffer_), pos_(ClassInput::pos_), end_(ClassInput::end_),
      endReached_(ClassInput::endReached_), windowed_(ClassInput::windowed_), bytesRead_(ClassInput::bytesRead_),
      remainingInFile_(ClassInput::remainingInFile_)
{
    inputFile_ = nullptr;
    ClassInput::buffer_ = body.data();
    ClassInput::pos_ = 0;
    ClassInput::end_ = body.size();
    ClassInput::endReached_ = false;
    ClassInput::windowed_ = true;
    ClassInput::bytesRead_ = offset;
    ClassInput::remainingInFile_ = 0;
}

inline ClassInput::Window::~Window()
{
    inputFile_ = file_;
    ClassInput::buffer_ = buffer_;
    ClassInput::pos_ = pos_;
    ClassInput::end_ = end_;
    ClassInput::endReached_ = endReached_;
    ClassInput::windowed_ = windowed_;
    ClassInput::bytesRead_ = bytesRead_;
    ClassInput::remainingInFile_ = remainingInFile_;
}
