#include "bytecode/Instruction.h"

#include <array>

namespace instruction_detail {
namespace {
// The current wide prefix: the opcode it widens, then that opcode's local
// number (and increment) in two bytes each.
void decodeWide(Instruction& in, std::uint64_t available)
{
    if (available < 2)
        return cutOff(in, available, in.label);
    const DecodeRow& widened = currentWideRows[in.bytes[1]];
    if (widened.labelSize == 0) {
        in.marked = true;
        in.length = in.headLength = 1;
        return;
    }
    in.label = widened.label();
    in.kind = widened.format.kind;
    const std::uint64_t length = 2 + widened.format.size;
    if (length > available)
        return cutOff(in, available, in.label);
    in.operandSize = widened.format.size;
    in.length = in.headLength = static_cast<std::uint32_t>(length);
}

// The switch's values: its header (default, low and high, or default and the
// pair count) and the offsets or pairs that follow.
void decodeSwitch(Instruction& in, std::uint64_t available, std::uint64_t used)
{
    const bool table = in.kind == OperandKind::TableSwitch;
    // The padding counts from the instruction's first byte, a prefix included.
    const std::uint64_t padding = (4 - (static_cast<std::uint64_t>(in.pc) + 1) % 4) % 4;
    const std::uint64_t headerEnd = used + padding + (table ? 12 : 8);
    if (headerEnd > available)
        return cutOff(in, available, in.label);
    const std::uint8_t* values = in.bytes + used + padding;
    std::uint64_t entries = 0;
    if (table) {
        const std::int64_t low = signed32(values + 4), high = signed32(values + 8);
        entries = high >= low ? static_cast<std::uint64_t>(high - low + 1) : 0;
    } else {
        const std::int32_t pairs = signed32(values + 4);
        entries = pairs > 0 ? static_cast<std::uint64_t>(pairs) * 2 : 0;
    }
    const std::uint64_t total = headerEnd + 4 * entries;
    if (total > available)
        return cutOff(in, available, in.label);
    in.headLength = static_cast<std::uint32_t>(used + padding);
    in.length = static_cast<std::uint32_t>(total);
    in.switchEntries = entries;
}
}  // namespace

// What is left of the code, from the instruction on, on one line.
void cutOff(Instruction& in, std::uint64_t available, std::string_view label)
{
    in.marked = true;
    in.label = label;
    in.length = in.headLength = static_cast<std::uint32_t>(available);
}

void decodeRare(Instruction& in, std::uint64_t available, std::uint64_t used)
{
    if (in.kind == OperandKind::WideOpcode)
        decodeWide(in, available);
    else
        decodeSwitch(in, available, used);
}

}  // namespace instruction_detail

