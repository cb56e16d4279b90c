#include "bytecode/Instruction.h"

namespace {
constexpr std::string_view widePrefixLabel = "wide";

// What is left of the code, from the instruction on, on one line.
void cutOff(Instruction& in, std::uint64_t available, std::string_view label)
{
    in.cutOff = true;
    in.label = label;
    in.length = in.headLength = static_cast<std::uint32_t>(available);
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
    in.switchValues = values;
    in.switchEntries = entries;
}

// The index and value of an instruction whose operands lie within the code.
void decodeOperands(Instruction& in, const FormatInfo& format, std::uint32_t wideHigh)
{
    const std::uint8_t* b = in.operands;
    // A one-byte local number or pool index takes its high byte from a prefix.
    auto widened = [&] { return format.size == 1 ? wideHigh + b[0] : unsigned16(b); };
    switch (in.kind) {
    case OperandKind::None: case OperandKind::Immediate: case OperandKind::TableSwitch:
    case OperandKind::LookupSwitch: case OperandKind::WidePrefix:
        break;
    case OperandKind::LocalIndex: case OperandKind::ConstantIndex:
        in.index = widened();
        break;
    case OperandKind::ImplicitLocal:
        in.index = format.local;
        break;
    case OperandKind::LocalIncrement:
        in.index = wideHigh + b[0];
        in.value = static_cast<std::int8_t>(b[1]);
        break;
    case OperandKind::ClassIndex: case OperandKind::MemberIndex:
        in.index = unsigned16(b);
        break;
    case OperandKind::ArrayDimensions: case OperandKind::InterfaceMember:
        in.index = unsigned16(b);
        in.value = b[2];
        break;
    case OperandKind::Branch:
        in.value = format.size == 2 ? static_cast<std::int16_t>(unsigned16(b)) : signed32(b);
        break;
    case OperandKind::ArrayType:
        in.value = b[0];
        break;
    }
}
}  // namespace

Instruction decodeInstruction(std::span<const std::uint8_t> code, std::uint32_t pc)
{
    Instruction in;
    in.pc = pc;
    in.bytes = code.data() + pc;
    const std::uint64_t available = code.size() - pc;
    std::uint64_t used = 0;
    std::uint32_t wideHigh = 0;
    const OpcodeInfo* row = &opcodeTable[in.bytes[used++]];
    while (formatOf(*row).kind == OperandKind::WidePrefix) {
        // A prefix needs its high byte and an instruction after it.
        if (used + 1 >= available) {
            cutOff(in, available, widePrefixLabel);
            return in;
        }
        wideHigh = static_cast<std::uint32_t>(in.bytes[used++]) * 256;
        ++in.widePrefixes;
        row = &opcodeTable[in.bytes[used++]];
    }
    const FormatInfo& format = formatOf(*row);
    in.label = row->mnemonic;
    in.kind = format.kind;
    if (in.kind == OperandKind::TableSwitch || in.kind == OperandKind::LookupSwitch) {
        decodeSwitch(in, available, used);
    } else if (used + format.size > available) {
        cutOff(in, available, in.label);
    } else {
        in.operands = in.bytes + used;
        in.operandSize = format.size;
        in.length = in.headLength = static_cast<std::uint32_t>(used + format.size);
        decodeOperands(in, format, wideHigh);
    }
    return in;
}
