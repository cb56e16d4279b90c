#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "assemble/ListingLines.h"

// A text in memory handed out `step` bytes a read, so that its lines
// straddle the reads as they do when a listing comes from a pipe.
class TrickledText final : public assemble::TextSource {
public:
    TrickledText(std::string_view text, std::size_t step) : text_(text), step_(step) {}
    std::size_t read(char* room, std::size_t size) override
    {
        const std::size_t given = std::min({size, step_, text_.size()});
        if (given > 0)
            std::memcpy(room, text_.data(), given);
        text_.remove_prefix(given);
        return given;
    }

private:
    std::string_view text_;
    std::size_t step_;
};
