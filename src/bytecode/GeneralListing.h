#pragma once

#include <cstdint>

#include "constpool/ConstantPool.h"

class CodeAttribute;

namespace listing {

// Every other line: wide prefixes, switches, instructions cut off by the end
// of the code, unknown formats, and indents too deep for the in-place paths.
// Writes the instruction at `bytes` (offset `pc`, with `available` bytes of
// code from there) but its last newline, and returns the bytes it occupies.
std::uint32_t listGeneral(const CodeAttribute& code, const ConstantPoolArray* pool, const std::uint8_t* bytes,
                          std::uint32_t pc, int indent, std::uint64_t available);

}  // namespace listing
