#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The bytes that go between the parent and its workers: frames of numbers
// and texts, each sent as its length and then its bytes.

// The bytes of a job or a result: numbers and texts one after another.
class FrameWriter {
public:
    FrameWriter() = default;
    // With room for `size` bytes, made once.
    explicit FrameWriter(std::size_t size) { bytes_.reserve(size); }
    FrameWriter& number(std::uint64_t value);
    FrameWriter& text(std::string_view value);
    // A number in as few bytes as it needs, seven bits to a byte, and a
    // text after its length so written: for what is kept while it waits
    // (a job, a result), most of whose numbers are small.
    FrameWriter& small(std::uint64_t value);
    FrameWriter& smallText(std::string_view value);
    // The bytes written so far, e.g. to tell how large a batch has grown.
    std::size_t size() const { return bytes_.size(); }
    std::string take() { return std::move(bytes_); }
    // The bytes written so far, left in place.
    std::string_view bytes() const { return bytes_; }
    // Starts again, keeping the room made so far.
    void clear() { bytes_.clear(); }

private:
    std::string bytes_;
};

class FrameReader {
public:
    explicit FrameReader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t number();
    std::string_view text();
    std::uint64_t small();
    std::string_view smallText();
    bool atEnd() const { return bytes_.empty(); }

private:
    std::string_view take(std::size_t size);
    std::string_view bytes_;
};

// Sends `bytes` as one frame; false when the other end is gone.
bool sendFrame(int socket, std::string_view bytes);
// Receives one frame whole, and not a byte beyond it; false at the end.
bool receiveFrame(int socket, std::string& bytes);
