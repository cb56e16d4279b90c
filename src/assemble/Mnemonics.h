#pragma once

#include <cstdint>
#include <string_view>

#include "bytecode/OpcodeTable.h"

// The current reading's mnemonics, looked up by name.
namespace assemble {

// What a mnemonic stands for: its opcode (after the wide prefix, for a wide
// form) and its operands' format. The opcodes that name no instruction share
// one mnemonic, whose line shows the opcode itself.
struct Mnemonic {
    std::string_view name;
    FormatInfo format{OperandKind::None, 0};
    std::uint8_t opcode = 0;
    bool wide = false;    // a wide form: the prefix comes before the opcode
    bool named = true;    // false for unnamedOpcode

    // The bytes the mnemonic stands for: the prefix and the opcode, or the opcode.
    std::uint32_t ownBytes() const { return wide ? 2 : 1; }
};

// The mnemonic of the current reading named `name`, or null: the name
// packed into two words, one hash and, mostly, one comparison of the words,
// in a table made at compile time from the opcode tables.
const Mnemonic* findMnemonic(std::string_view name);

}  // namespace assemble
