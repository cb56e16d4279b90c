#include "assemble/BracedInstruction.h"

#include <iterator>

#include "assemble/LineCursor.h"
#include "assemble/Mnemonics.h"
#include "bytecode/OpcodeRows.h"
#include "constpool/ConstantPool.h"

using namespace std::string_view_literals;

namespace assemble {
namespace {
// A text of the listing in a message, cut short when it is long.
std::string shown(std::string_view text)
{
    constexpr std::size_t longest = 32;
    return text.size() <= longest ? std::string(text) : std::string(text.substr(0, longest)) + "...";
}

// The operands of a marked line: the marker alone, or the bytes of the cut
// off instruction after its mnemonic's own, "0x" and their digits, then the
// marker. False when `rest` is neither.
bool markedBytes(std::string_view rest, std::string_view& digits)
{
    digits = {};
    if (rest == marker)
        return true;
    if (!rest.ends_with(marker) || !rest.starts_with("0x"))
        return false;
    rest.remove_suffix(marker.size());
    if (!rest.ends_with(' '))
        return false;
    digits = rest.substr(2, rest.size() - 3);
    for (const char c : digits)
        if (hexValue(c) < 0)
            return false;
    return !digits.empty() && digits.size() % 2 == 0;
}

// The value of `digits` hexadecimal digits that end `text`, after `before`;
// false when `text` does not end so.
bool hexSuffix(std::string_view text, std::string_view before, std::size_t digits, std::uint32_t& value)
{
    if (text.size() < before.size() + digits || text.substr(text.size() - digits - before.size(), before.size()) != before)
        return false;
    value = 0;
    for (const char c : text.substr(text.size() - digits)) {
        if (hexValue(c) < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(hexValue(c));
    }
    return true;
}

void appendOwnBytes(std::vector<std::uint8_t>& code, const Mnemonic& mnemonic)
{
    if (mnemonic.wide)
        code.push_back(wideOpcode);
    code.push_back(mnemonic.opcode);
}

// iinc: the local number, its name as /*name*/ when it has one (which may
// hold anything, a comma too: the increment is after the last), a comma and
// the increment; each half of the operands.
void increment(LineCursor& at, std::vector<std::uint8_t>& code, std::uint32_t half)
{
    appendBigEndian(code, at.unsignedOperand(half, ','), half);
    if (!at.take(",")) {
        at.skipBlanks();
        at.expect("/*", "\",\" and the increment");
        const std::size_t nameAt = at.at();
        const std::string_view rest = at.rest();
        const std::size_t comma = rest.rfind(',');
        if (comma == std::string_view::npos)
            at.faultAtColumn(nameAt + rest.size(), "expected \",\" and the increment");
        if (!rest.substr(0, comma).ends_with("*/"))
            at.faultAtColumn(nameAt + comma, "expected \"*/\" before the increment");
        at.moveTo(nameAt + comma + 1);
    }
    appendBigEndian(code, static_cast<std::uint32_t>(at.signedOperand(half)), half);
    at.endOrComment();
}

// multianewarray: the pool index, the dimensions in brackets, the class name
// as a comment.
void dimensions(LineCursor& at, std::vector<std::uint8_t>& code)
{
    appendBigEndian(code, at.unsignedOperand(2), 2);
    at.skipBlanks();
    at.expect("[", "the dimensions in brackets");
    code.push_back(static_cast<std::uint8_t>(at.unsignedOperand(1, ']')));
    at.expect("]", "\"]\"");
    at.endOrComment();
}

// invokeinterface: the pool index, the comment (class, name, signature), and
// at its end the argument count and, when it is not zero, the fourth byte:
// read from the end, as what the pool's texts show may hold anything.
void interfaceCall(LineCursor& at, std::vector<std::uint8_t>& code)
{
    appendBigEndian(code, at.unsignedOperand(2), 2);
    const std::size_t from = at.at();
    std::string_view rest = at.rest();
    std::uint32_t fourth = 0;
    if (hexSuffix(rest, ", 0x"sv, 2, fourth))
        rest.remove_suffix(6);
    constexpr std::string_view countText = ", nargs = ";
    const std::size_t count = rest.rfind(countText);
    if (count == std::string_view::npos)
        at.faultAtColumn(from + rest.size(), "expected \", nargs = \" and the argument count");
    at.moveTo(from + count + countText.size());
    code.push_back(static_cast<std::uint8_t>(at.unsignedOperand(1, ',')));
    if (at.at() != from + rest.size())
        at.fault("unexpected text after the argument count");
    code.push_back(static_cast<std::uint8_t>(fourth));
}

// invokedynamic: the pool index and, when they are not zero, the two bytes
// after it with the marker; then the comment.
void dynamicCall(LineCursor& at, std::vector<std::uint8_t>& code)
{
    appendBigEndian(code, at.unsignedOperand(2, ','), 2);
    std::uint32_t after = 0;
    if (at.take(","sv)) {
        at.skipBlanks();
        const std::size_t from = at.at();
        const std::string_view bytes = at.token();
        if (!bytes.starts_with("0x") || bytes.size() != 6)
            at.faultAtColumn(from, "expected the two bytes after the index, as 0x and four hex digits");
        after = at.unsignedValue(bytes, from, 2);
        at.skipBlanks();
        at.expect(marker, "the marker after the two bytes");
    }
    appendBigEndian(code, after, 2);
}

// A branch: "$ + N" for an offset of N + 1 from the opcode, "$ - N" for 1 - N.
void branch(LineCursor& at, std::vector<std::uint8_t>& code, std::uint32_t size)
{
    const std::size_t from = at.at();
    at.expect("$", "a branch: \"$ + \" or \"$ - \" and a distance");
    at.skipBlanks();
    const char sign = at.peek();
    if (!at.take("+") && !at.take("-"))
        at.fault("expected \"+\" or \"-\" and a distance");
    at.skipBlanks();
    const std::size_t distanceAt = at.at();
    std::int64_t distance = 0;
    if (!parseNumber(at.token(), distance) || distance < 0)
        at.faultAtColumn(distanceAt, "expected a distance");
    // Past 32 bits no offset fits: the sum stays far from overflowing.
    const std::int64_t bounded = distance < (std::int64_t{1} << 33) ? distance : std::int64_t{1} << 33;
    const std::int64_t offset = sign == '+' ? bounded + 1 : 1 - bounded;
    const std::int64_t limit = std::int64_t{1} << (8 * size - 1);
    if (offset < -limit || offset >= limit)
        at.doesNotFit(at.textFrom(from), from, 's', size);
    appendBigEndian(code, static_cast<std::uint32_t>(offset), size);
    at.endOrComment();
}

// newarray: the element type by name, or its code after unknownArrayType.
void arrayType(LineCursor& at, std::vector<std::uint8_t>& code)
{
    if (at.take(unknownArrayType)) {
        code.push_back(static_cast<std::uint8_t>(at.unsignedOperand(1, ']')));
        at.expect("]", "\"]\"");
    } else {
        const std::size_t from = at.at();
        const std::string_view name = at.token();
        std::size_t type = 0;
        while (type < std::size(arrayTypeNames) && arrayTypeNames[type] != name)
            ++type;
        if (type == std::size(arrayTypeNames))
            at.faultAtColumn(from, "expected an array type");
        code.push_back(static_cast<std::uint8_t>(firstArrayType + type));
    }
    at.endOrComment();
}

// A switch's padding, which counts from the opcode at `pc`: zeros, or the
// bytes the line shows.
void padding(LineCursor& at, std::vector<std::uint8_t>& code, std::size_t pc)
{
    const std::size_t count = (4 - (pc + 1) % 4) % 4;
    if (!at.take("0x")) {
        code.insert(code.end(), count, 0);
    } else {
        const std::size_t from = at.at();
        const std::string_view digits = at.token();
        if (digits.size() != 2 * count || !appendHexBytes(digits, code))
            at.faultAtColumn(from, "expected the switch's " + std::to_string(count) + " bytes of padding");
    }
    at.endOrComment();
}

// An opcode that names no instruction: its byte.
void unnamedOpcodeByte(LineCursor& at, std::vector<std::uint8_t>& code)
{
    const std::size_t from = at.at();
    const std::uint32_t opcode = at.unsignedOperand(1);
    if (currentOpcodeTable[opcode].mnemonic != unnamedOpcode)
        at.faultAtColumn(from, "an opcode that names an instruction (\"" +
                                   std::string(currentOpcodeTable[opcode].mnemonic) + "\")");
    code.push_back(static_cast<std::uint8_t>(opcode));
    at.endOrComment();
}

// The operands of an instruction that is not marked, after its own bytes.
void operands(LineCursor& at, std::vector<std::uint8_t>& code, const FormatInfo& format)
{
    switch (format.kind) {
    case OperandKind::None: case OperandKind::ImplicitLocal:
        at.endOrComment();
        return;
    case OperandKind::Immediate: case OperandKind::LocalIndex: case OperandKind::ClassIndex:
    case OperandKind::ConstantIndex: case OperandKind::MemberIndex:
        appendBigEndian(code, at.unsignedOperand(format.size), format.size);
        at.endOrComment();
        return;
    case OperandKind::LocalIncrement: increment(at, code, format.size / 2u); return;
    case OperandKind::ArrayDimensions: dimensions(at, code); return;
    case OperandKind::InterfaceMember: interfaceCall(at, code); return;
    case OperandKind::DynamicCall: dynamicCall(at, code); return;
    case OperandKind::Branch: branch(at, code, format.size); return;
    case OperandKind::ArrayType: arrayType(at, code); return;
    case OperandKind::TableSwitch: case OperandKind::LookupSwitch:
    case OperandKind::WidePrefix: case OperandKind::WideOpcode:
        break;
    }
    at.fault("expected the marker: a wide prefix stands alone only before an opcode it cannot widen");
}
}  // namespace

InstructionEnd assembleBracedInstruction(const TextLine& line, std::vector<std::uint8_t>& code, std::size_t codeStart)
{
    LineCursor at(line);
    at.skipBlanks();
    if (at.atEnd())
        at.fault("expected an instruction");
    const std::size_t nameAt = at.at();
    const std::string_view name = at.token();
    const Mnemonic* mnemonic = findMnemonic(name);
    if (!mnemonic)
        at.faultAtColumn(nameAt, "unknown mnemonic \"" + shown(name) + "\"");
    at.skipBlanks();
    const std::size_t pc = code.size() - codeStart;
    // Most instructions have no operands: nothing but blanks follows.
    if (std::string_view digits; mnemonic->named && !at.atEnd() && markedBytes(at.rest(), digits)) {
        appendOwnBytes(code, *mnemonic);
        if (!digits.empty())
            appendHexBytes(digits, code);
        const bool lone = mnemonic->format.kind == OperandKind::WideOpcode && digits.empty();
        return {OperandKind::None, !lone, lone};
    }
    if (!mnemonic->named) {
        unnamedOpcodeByte(at, code);
        return {};
    }
    appendOwnBytes(code, *mnemonic);
    const OperandKind kind = mnemonic->format.kind;
    if (kind == OperandKind::TableSwitch || kind == OperandKind::LookupSwitch) {
        padding(at, code, pc);
        return {kind};
    }
    operands(at, code, mnemonic->format);
    return {};
}

}  // namespace assemble
