#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "bytecode/OpcodeTable.h"

// One instruction of a method's code, as the opcode table decodes it: what
// its line shows, with no text looked up yet.
struct Instruction {
    std::uint32_t pc = 0;
    const std::uint8_t* bytes = nullptr;   // from its first prefix
    std::uint32_t length = 0;              // the bytes it occupies
    // The bytes shown on its first line: all of them, but for a switch, whose
    // values follow on lines of their own.
    std::uint32_t headLength = 0;
    std::string_view label;                // the mnemonic
    OperandKind kind = OperandKind::None;
    // It reaches past the end of the code: its line shows what is left of the
    // code, which it occupies, and the marker.
    bool cutOff = false;
    std::uint32_t widePrefixes = 0;
    const std::uint8_t* operands = nullptr;
    std::uint32_t operandSize = 0;
    // The local variable number or pool index shown, and the other operand
    // value: a branch offset, an increment, a dimension or argument count, or
    // an array type code.
    std::uint32_t index = 0;
    std::int64_t value = 0;
    // A switch: its first value (default), and the number of values after the
    // two or three of its header.
    const std::uint8_t* switchValues = nullptr;
    std::uint64_t switchEntries = 0;
};

// Decodes the instruction at `pc` (inside `code`). Never reads past the end
// of the code; an instruction that does not fit is cut off.
Instruction decodeInstruction(std::span<const std::uint8_t> code, std::uint32_t pc);

// Big-endian operand values.
inline std::int32_t signed32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                     static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
}

inline std::uint16_t unsigned16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
