#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "bytecode/OpcodeTable.h"
#include "core/ListingOptions.h"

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

// One instruction of a method's code, as the opcode table decodes it: what
// its line shows, with no text looked up yet. Kept small and made without a
// branch on its kind, as one is made for every instruction listed; the
// operand values that only some kinds have are read where the kind is known.
struct Instruction {
    const std::uint8_t* bytes = nullptr;   // from its first prefix
    std::string_view label;                // the mnemonic, in its row's padded text
    // A switch: the number of values after the two or three of its header.
    std::uint64_t switchEntries = 0;
    std::uint32_t pc = 0;
    std::uint32_t length = 0;   // the bytes it occupies
    // The bytes shown on its first line: all of them, but for a switch, whose
    // values follow on lines of their own.
    std::uint32_t headLength = 0;
    std::uint32_t widePrefixes = 0;
    std::uint16_t wideHigh = 0;   // the high byte of the last prefix, times 256
    std::uint8_t implicitLocal = 0;   // the local number an opcode itself gives
    std::uint8_t operandSize = 0;
    OperandKind kind = OperandKind::None;
    // Its line shows the marker in place of operands: it reaches past the end
    // of the code (its line shows what is left of the code, which it
    // occupies), or it is a wide prefix before an opcode that cannot be
    // widened (its line shows the prefix alone).
    bool marked = false;

    // The operand bytes after the opcode.
    const std::uint8_t* operands() const { return bytes + headLength - operandSize; }
    // The local number or pool index in the operands: a one-byte index takes
    // its high byte from a wide prefix.
    std::uint32_t index() const
    {
        return operandSize == 1 ? wideHigh + operands()[0] : unsigned16(operands());
    }
    // A branch's offset from the opcode.
    std::int64_t branchOffset() const
    {
        return operandSize == 2 ? static_cast<std::int16_t>(unsigned16(operands())) : signed32(operands());
    }
    bool hasSwitchValues() const
    {
        return (kind == OperandKind::TableSwitch || kind == OperandKind::LookupSwitch) && !marked;
    }
    // A switch's first value (default), after its padding.
    const std::uint8_t* switchValues() const { return bytes + headLength; }
};

// What each four-byte value of a switch is: the default's offset, a
// tableswitch's low and high, a lookupswitch's number of pairs, and then
// each pair's match or each offset.
enum class SwitchValue { Default, Low, High, Pairs, Match, Offset };

// Calls `visit(bytes, what, key)` for each value of a switch that has them
// (hasSwitchValues), in order; `key` is the case an offset goes with (null
// for the default and the values that are no offset).
template <class Visit>
void forEachSwitchValue(const Instruction& in, Visit visit)
{
    const std::uint8_t* values = in.switchValues();
    visit(values, SwitchValue::Default, nullptr);
    if (in.kind == OperandKind::TableSwitch) {
        visit(values + 4, SwitchValue::Low, nullptr);
        visit(values + 8, SwitchValue::High, nullptr);
        const std::int64_t low = signed32(values + 4);
        for (std::uint64_t i = 0; i < in.switchEntries; ++i) {
            const std::int64_t key = low + static_cast<std::int64_t>(i);
            visit(values + 12 + 4 * i, SwitchValue::Offset, &key);
        }
        return;
    }
    visit(values + 4, SwitchValue::Pairs, nullptr);
    for (std::uint64_t i = 0; i < in.switchEntries; i += 2) {
        const std::int64_t key = signed32(values + 8 + 4 * i);
        visit(values + 8 + 4 * i, SwitchValue::Match, nullptr);
        visit(values + 12 + 4 * i, SwitchValue::Offset, &key);
    }
}

namespace instruction_detail {
// What decoding needs of each opcode, in one row: its mnemonic and its
// operand format's row, so that one lookup by the opcode byte finds both.
struct DecodeRow {
    // The mnemonic, padded with zeros to `labelRoom` bytes, so that it can be
    // written in one move of that size.
    static constexpr std::size_t labelRoom = 16;
    std::array<char, labelRoom> padded;
    std::uint8_t labelSize;
    FormatInfo format;
    std::string_view label() const { return {padded.data(), labelSize}; }
};
using DecodeRows = std::array<DecodeRow, 256>;
// Made at compile time from the opcode tables, in OpcodeTable.cpp.
extern const DecodeRows earlyDecodeRows;
extern const DecodeRows currentDecodeRows;
// The current reading's wide forms, by the opcode the prefix widens.
extern const DecodeRows currentWideRows;

// The rare cases, out of line: what is left of the code as one cut-off
// instruction, and the kinds from TableSwitch on.
void cutOff(Instruction& in, std::uint64_t available, std::string_view label);
void decodeRare(Instruction& in, std::uint64_t available, std::uint64_t used);

}  // namespace instruction_detail

// The decode rows of the reading's instruction set, chosen once per listing.
inline const instruction_detail::DecodeRows& decodeRowsFor(Reading reading)
{
    return reading == Reading::Current ? instruction_detail::currentDecodeRows : instruction_detail::earlyDecodeRows;
}

// Decodes the instruction at `pc` (inside `code`) with the rows of one
// reading. Never reads past the end of the code; an instruction that does not
// fit is cut off. Inline, as the listing decodes every instruction.
inline Instruction decodeInstruction(std::span<const std::uint8_t> code, std::uint32_t pc,
                                     const instruction_detail::DecodeRows& rows)
{
    Instruction in;
    in.pc = pc;
    in.bytes = code.data() + pc;
    const std::uint64_t available = code.size() - pc;
    std::uint64_t used = 0;
    const instruction_detail::DecodeRow* row = &rows[in.bytes[used++]];
    while (row->format.kind == OperandKind::WidePrefix) {
        // A prefix needs its high byte and an instruction after it.
        if (used + 1 >= available) {
            instruction_detail::cutOff(in, available, row->label());
            return in;
        }
        in.wideHigh = static_cast<std::uint16_t>(in.bytes[used++] << 8);
        ++in.widePrefixes;
        row = &rows[in.bytes[used++]];
    }
    const FormatInfo& format = row->format;
    in.label = row->label();
    in.kind = format.kind;
    if (in.kind >= OperandKind::TableSwitch) {
        instruction_detail::decodeRare(in, available, used);
    } else if (used + format.size > available) {
        instruction_detail::cutOff(in, available, in.label);
    } else {
        in.operandSize = format.size;
        in.length = in.headLength = static_cast<std::uint32_t>(used + format.size);
        in.implicitLocal = format.local;
    }
    return in;
}
