#include "io/ClassInput.h"

#include <algorithm>
#include <cstring>

#include "io/Failure.h"

namespace {
constexpr std::size_t chunkSize = 1 << 16;
}

void ClassInput::setFile(std::FILE* file, std::optional<std::uint64_t> size)
{
    inputFile_ = file;
    buffer_ = nullptr;
    pos_ = end_ = 0;
    endReached_ = false;
    windowed_ = false;
    bytesRead_ = 0;
    remainingInFile_ = size;
    chunk_.clear();
    chunk_.shrink_to_fit();
}

void ClassInput::setMemory(const std::uint8_t* data, std::size_t size)
{
    setFile(nullptr);
    buffer_ = data;
    end_ = size;
    // 0 means that nothing follows the buffer; an empty value would mean that the size is unknown.
    remainingInFile_ = 0;
}

bool ClassInput::refill()
{
    if (!inputFile_)
        return false;
    if (chunk_.size() != chunkSize)
        chunk_.resize(chunkSize);
    std::size_t got = std::fread(chunk_.data(), 1, chunkSize, inputFile_);
    buffer_ = chunk_.data();
    pos_ = 0;
    end_ = got;
    // Held at 0, so that a file longer than its stated size does not wrap the unsigned count.
    if (remainingInFile_)
        *remainingInFile_ -= std::min<std::uint64_t>(*remainingInFile_, got);
    return got > 0;
}

std::uint8_t ClassInput::readU1Slow()
{
    if (endReached_ || !refill())
        failAtEnd();
    ++bytesRead_;
    return buffer_[pos_++];
}

void ClassInput::failIfBeyondInput(std::uint64_t count)
{
    // With 10 bytes buffered and 100 left in the file, 110 pass and 111 fail; with no known size
    // the reads themselves find the end.
    if (remainingInFile_ && count > (end_ - pos_) + *remainingInFile_)
        failAtEnd();
}

void ClassInput::failAtEnd()
{
    endReached_ = true;
    if (windowed_)
        throw PastWindow{};
    failReachedEof();
}

void ClassInput::readBytes(std::uint32_t count, std::vector<std::uint8_t>& out)
{
    out.clear();
    failIfBeyondInput(count);
    // When the input is known to hold them all, the bytes go to their place
    // in one step; otherwise memory grows a chunk at a time as they arrive.
    const std::size_t step = remainingInFile_ ? count : chunkSize;
    // With the size unknown, 150000 bytes are gathered as 65536, 65536 and 18928.
    while (out.size() < count) {
        const std::size_t at = out.size();
        out.resize(at + std::min<std::size_t>(step, count - at));
        readInto(out.data() + at, out.size() - at);
    }
}

void ClassInput::readInto(std::uint8_t* out, std::size_t count)
{
    failIfBeyondInput(count);
    while (count > 0) {
        if (pos_ == end_) {
            // The buffer is empty here, so going around it keeps the bytes in order; pos_ and end_
            // stay equal.
            if (count >= chunkSize && remainingInFile_ && inputFile_ && !endReached_) {
                // A long run goes from the file straight into its place.
                const std::size_t got = std::fread(out, 1, count, inputFile_);
                *remainingInFile_ -= std::min<std::uint64_t>(*remainingInFile_, got);
                bytesRead_ += static_cast<std::uint32_t>(got);
                out += got;
                count -= got;
                if (got == 0)
                    failAtEnd();
                continue;
            }
            if (endReached_ || !refill())
                failAtEnd();
        }
        const std::size_t take = std::min(end_ - pos_, count);
        std::memcpy(out, buffer_ + pos_, take);
        pos_ += take;
        bytesRead_ += static_cast<std::uint32_t>(take);
        out += take;
        count -= take;
    }
}

bool ClassInput::atEnd()
{
    if (pos_ < end_) {
        // The byte taken here is not counted in bytesRead_.
        ++pos_;
        return false;
    }
    if (!refill())
        return true;
    ++pos_;
    return false;
}

void ClassInput::readRest(std::vector<std::uint8_t>& out)
{
    out.clear();
    for (;;) {
        out.insert(out.end(), buffer_ + pos_, buffer_ + end_);
        bytesRead_ += static_cast<std::uint32_t>(end_ - pos_);
        pos_ = end_;
        if (!refill())
            return;
    }
}
