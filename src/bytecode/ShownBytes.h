#pragma once

#include "bytecode/CodeListing.h"

class ListingLine;

// What the braced lines of the current reading show beyond the early ones:
// every byte the class holds that the mnemonic and operands do not tell,
// where it is not the value a missing one stands for (a zero, or no byte),
// so that the listing can be read back into the same bytes. Each writes at
// the comment column of the instruction's line.
namespace shown_bytes {

// multianewarray: the pool index, the dimensions and the class name.
void writeDimensions(ListingLine& line, const Instruction& in, CodeListing& texts);

// A switch's padding, when a byte of it is not zero.
void writePadding(ListingLine& line, const Instruction& in);

// The bytes of an instruction cut off by the end of the code that follow
// those its mnemonic stands for (the opcode, and a wide form's prefix),
// before the marker.
void writeCutOff(ListingLine& line, const Instruction& in);

}  // namespace shown_bytes
