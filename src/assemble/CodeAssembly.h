#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "assemble/ListingText.h"

namespace assemble {

// The bytes of the code that `lines` list: braced, the lines inside the
// code's block; flat, the code's lines (flatCodeLines of them).
std::vector<std::uint8_t> assembleCode(std::span<const TextLine> lines, bool braced);

// How many of the lines, from the first on, are lines of a flat code listing.
std::size_t flatCodeLines(std::span<const TextLine> lines);

}  // namespace assemble
