#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assemble/ListingLines.h"

// The instructions of a Code attribute read back from their listing lines
// (the current reading), in either style.
namespace assemble {

// The code bytes that the next lines of `lines` list, taken up to where the
// code ends, which is left. Braced: the lines after the "{" after
// code_length, up to its "}"; the mnemonics and operands give the bytes,
// comments are passed over. Flat: the lines after code_length up to the
// first that is not an instruction's (an offset of 8 hexadecimal digits at
// column 0, then its bytes), a switch value's (indented, 4 bytes in 8
// digits) or a blank one; the bytes column gives the bytes, and the offsets
// and all that follows the bytes are passed over. A switch's value lines
// are read in both. Throws TextFault for text that is not what the listing
// writes there.
std::vector<std::uint8_t> assembleCode(ListingLines& lines, bool braced);
// The same bytes appended to `out`, where the code starts at out.size().
void appendCode(ListingLines& lines, bool braced, std::vector<std::uint8_t>& out);

}  // namespace assemble
