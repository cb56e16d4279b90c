#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assemble/ListingText.h"
#include "bytecode/OpcodeTable.h"

namespace assemble {

// What an instruction line leaves to the lines after it.
struct InstructionEnd {
    // TableSwitch or LookupSwitch: the switch's value lines follow; else None.
    OperandKind switchValues = OperandKind::None;
    bool cutOff = false;      // it is cut off by the end of the code: no line follows
    bool loneWide = false;    // a wide prefix shown alone, before an opcode it cannot widen
};

// Appends the bytes of one braced instruction line of the current reading
// to `code`, which holds the code before it from `codeStart` on: the
// mnemonic's own bytes and those its operands show (see
// bytecode/CodeListing.cpp). Comments, the names of locals, classes and
// members, are passed over.
InstructionEnd assembleBracedInstruction(const TextLine& line, std::vector<std::uint8_t>& code,
                                         std::size_t codeStart = 0);

}  // namespace assemble
