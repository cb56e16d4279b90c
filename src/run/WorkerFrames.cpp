/*
 * Turns numbers and texts into bytes and back, and moves those bytes over a stream socket as
 * frames that start with their length. A writer appends to one string; a reader walks a view of
 * received bytes, each read taking from the front. Nothing in the bytes marks a value's kind, so
 * reads must follow the order and the encoding of the writes: what small() wrote, only small()
 * reads back.
 */
#include "run/WorkerFrames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/socket.h>

namespace {
// The numbers of frames, and a frame's own length: eight bytes, lowest first.
constexpr std::size_t numberSize = 8;

void putNumber(char* at, std::uint64_t value)
{
    for (std::size_t i = 0; i < numberSize; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

std::uint64_t getNumber(const char* at)
{
    std::uint64_t value = 0;
    // The cast to unsigned char matters where char is signed: a byte from 0x80 up would otherwise
    // be negative and fill the higher bits with ones.
    for (std::size_t i = 0; i < numberSize; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
    return value;
}

bool sendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        // With MSG_NOSIGNAL a closed other end gives an error here, and so false, rather than a
        // SIGPIPE that would by default end the process.
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int socket, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(socket, data, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the stream, which gives false even when part of the bytes has come.
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A frame is read to its end and not a byte beyond it, as the next one may
// still be on its way; one small frame goes in one call.
constexpr std::size_t oneCall = 1 << 16;
}  // namespace

bool sendFrame(int socket, std::string_view bytes)
{
    char start[oneCall];
    putNumber(start, bytes.size());
    // Of 100000 bytes, 65528 go along with the length and the other 34472 in a second send.
    const std::size_t along = std::min(bytes.size(), oneCall - numberSize);
    std::memcpy(start + numberSize, bytes.data(), along);
    return sendAll(socket, start, numberSize + along) &&
           sendAll(socket, bytes.data() + along, bytes.size() - along);
}

bool receiveFrame(int socket, std::string& bytes)
{
    char length[numberSize];
    if (!receiveAll(socket, length, numberSize))
        return false;
    // This can throw for want of memory, and then the frame's bytes are still unread in the
    // socket.
    bytes.resize(getNumber(length));
    return receiveAll(socket, bytes.data(), bytes.size());
}

FrameWriter& FrameWriter::number(std::uint64_t value)
{
    char at[numberSize];
    putNumber(at, value);
    bytes_.append(at, numberSize);
    return *this;
}

FrameWriter& FrameWriter::text(std::string_view value)
{
    number(value.size());
    bytes_ += value;
    return *this;
}

std::string_view FrameReader::take(std::size_t size)
{
    if (size > bytes_.size())
        throw std::runtime_error("a frame ends early");
    // The part is a view, good only while the bytes given to the reader stay in place.
    const std::string_view part = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return part;
}

std::uint64_t FrameReader::number()
{
    return getNumber(take(numberSize).data());
}

std::string_view FrameReader::text()
{
    const std::uint64_t size = number();
    if (size > bytes_.size())
        throw std::runtime_error("a frame ends early");
    return take(static_cast<std::size_t>(size));
}

FrameWriter& FrameWriter::small(std::uint64_t value)
{
    // The high bit says that more bytes follow: 300 becomes 0xAC, 0x02.
    while (value >= 0x80) {
        bytes_ += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes_ += static_cast<char>(value);
    return *this;
}

FrameWriter& FrameWriter::smallText(std::string_view value)
{
    small(value.size());
    bytes_ += value;
    return *this;
}

std::uint64_t FrameReader::small()
{
    std::uint64_t value = 0;
    // Ten bytes at most, at shifts 0 to 63, cover 64 bits.
    for (unsigned shift = 0; shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(take(1)[0]);
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80)
            return value;
    }
    throw std::runtime_error("a frame's number is too long");
}

std::string_view FrameReader::smallText()
{
    const std::uint64_t size = small();
    // Compared before the cast, which could cut the size short where size_t is narrower.
    if (size > bytes_.size())
        throw std::runtime_error("a frame ends early");
    return take(static_cast<std::size_t>(size));
}
