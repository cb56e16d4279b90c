#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "assemble/ListingText.h"

// The instructions of a Code attribute read back from their listing lines
// (the current reading), in either style.
namespace assemble {

// The code bytes that `lines` list. Braced: the lines strictly between the
// "{" after code_length and its "}"; the mnemonics and operands give the
// bytes, comments are passed over. Flat: the lines after code_length, as
// many as flatCodeLines counts; the bytes column gives the bytes, and
// the offsets and all that follows the bytes are passed over. A switch's
// value lines are read in both. Throws TextFault for text that is not what
// the listing writes there.
std::vector<std::uint8_t> assembleCode(std::span<const TextLine> lines, bool braced);

// How many of `lines`, from the first on, are lines of a flat code listing:
// an instruction's (an offset of 8 hexadecimal digits at column 0, then its
// bytes), a switch value's (indented, 4 bytes in 8 digits) or a blank one.
std::size_t flatCodeLines(std::span<const TextLine> lines);

}  // namespace assemble
