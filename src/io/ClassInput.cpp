#include "io/ClassInput.h"

#include <algorithm>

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
    if (remainingInFile_)
        *remainingInFile_ -= std::min<std::uint64_t>(*remainingInFile_, got);
    return got > 0;
}

std::uint8_t ClassInput::readU1Slow()
{
    if (endReached_ || !refill()) {
        endReached_ = true;
        failReachedEof();
    }
    ++bytesRead_;
    return buffer_[pos_++];
}

void ClassInput::readBytes(std::uint32_t count, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::uint64_t buffered = end_ - pos_;
    if (remainingInFile_ && count > buffered + *remainingInFile_) {
        endReached_ = true;
        failReachedEof();
    }
    if (remainingInFile_)
        out.reserve(count);   // the input is known to hold them all
    while (out.size() < count) {
        const std::size_t wanted = count - out.size();
        if (pos_ == end_ && remainingInFile_ && inputFile_ && !endReached_ && wanted >= chunkSize) {
            // A long run goes from the file straight into its place; the
            // check above has shown that the file holds it.
            const std::size_t at = out.size();
            out.resize(at + wanted);
            const std::size_t got = std::fread(out.data() + at, 1, wanted, inputFile_);
            out.resize(at + got);
            *remainingInFile_ -= std::min<std::uint64_t>(*remainingInFile_, got);
            bytesRead_ += static_cast<std::uint32_t>(got);
            if (got == wanted)
                break;
        }
        if (pos_ == end_ && (endReached_ || !refill())) {
            endReached_ = true;
            failReachedEof();
        }
        std::size_t take = std::min<std::size_t>(end_ - pos_, count - out.size());
        out.insert(out.end(), buffer_ + pos_, buffer_ + pos_ + take);
        pos_ += take;
        bytesRead_ += static_cast<std::uint32_t>(take);
    }
}

bool ClassInput::atEnd()
{
    if (pos_ < end_) {
        ++pos_;
        return false;
    }
    if (!refill())
        return true;
    ++pos_;
    return false;
}
