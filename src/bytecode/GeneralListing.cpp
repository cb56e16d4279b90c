// The general path of the instruction listing: every line the in-place
// paths do not take, formatted through scratch texts.
#include "bytecode/GeneralListing.h"

#include <string>
#include <string_view>

#include "attributes/CodeAttribute.h"
#include "bytecode/LineText.h"
#include "driver/ListingOptions.h"
#include "io/ClassOutput.h"
#include "io/OutputStream.h"
#include "io/TextFormat.h"

using CO = ClassOutput;
using namespace std::string_view_literals;

namespace listing {
namespace {
// Scratch texts, reused so that listing an instruction allocates nothing.
std::string hexText;
// Both scratch texts are shared: listGeneral builds its line in them, and the long path of
// switchEntry clears and refills them. Whatever listGeneral has gathered must therefore be written
// out before the first switchEntry call.
std::string operandText;

void appendHexBytes(std::string& out, const std::uint8_t* bytes, std::uint64_t count)
{
    text::appendHexBytes(out, bytes, static_cast<std::size_t>(count));
}

void appendIndex(std::string& out, std::uint32_t value)
{
    out += "0x"sv;
    text::appendHex(out, value, 4);
}

// The operand offset counts from the opcode, while the braced form counts from the byte after it,
// hence the shift by one: offset 5 gives "$ + 4", offset 0 gives "$ - 1" and offset -3 gives "$ -
// 4".
void appendBranch(std::string& out, std::uint32_t pc, std::int64_t offset, bool braced)
{
    if (braced) {
        if (offset >= 1) {
            out += "$ + "sv;
            text::appendSigned(out, offset - 1);
        } else {
            out += "$ - "sv;
            text::appendSigned(out, 1 - offset);
        }
    } else {
        // The sum is taken unsigned and cut to 32 bits, so a backward branch works by wrapping: pc
        // 10 with offset -3 gives 7. A target before the start of the code shows as a very large
        // offset.
        appendIndex(out, static_cast<std::uint32_t>(pc + static_cast<std::uint64_t>(offset)));
    }
}

// Writes the rest of a line but its newline: padding up to the indent (none
// when it is negative), hex text (flat), label and operand text, each at its
// column. A line that fits is formatted in place at once.
void writeLine(int indent, bool flat, std::string_view hex, std::string_view label, std::string_view operands)
{
    // Dropped before the widths are added up, so that braced lines reserve no room for hex.
    if (!flat)
        hex = {};
    std::int64_t column = CO::column();
    const std::int64_t toIndent = indent >= 0 ? padding(column, indent) : 0;
    column += toIndent + static_cast<std::int64_t>(hex.size());
    const std::int64_t toLabel = padding(column, 26);
    column += toLabel + static_cast<std::int64_t>(label.size());
    const std::int64_t toOperands = padding(column, 44);
    // At this point column is the end of the label, counted from the start of the line.
    // Subtracting the current column leaves only what this call adds, since the offset and indent
    // may already be out.
    const std::size_t size = static_cast<std::size_t>(column + toOperands - CO::column()) + operands.size();
    // A line too long for one claim, for instance one with a very long constant, goes out piece by
    // piece with the same column stops.
    if (size + padSlack > OutputStream::claimLimit) {
        if (indent >= 0)
            CO::padTo(indent);
        CO::printString(hex);
        CO::padTo(26);
        CO::printString(label);
        CO::padTo(44);
        CO::printString(operands);
        return;
    }
    char* const start = CO::claimText(size + padSlack);
    char* out = start;
    out = spaces(out, toIndent);
    out = copy(out, hex);
    out = spaces(out, toLabel);
    out = copy(out, label);
    out = spaces(out, toOperands);
    out = copy(out, operands);
    // The claim included padSlack on top of the text; only the bytes really written are committed.
    CO::commitText(static_cast<std::size_t>(out - start));
}

// One entry of a switch table on a line of its own.
void switchEntry(bool flat, int indent, const std::uint8_t* bytes, std::string_view label)
{
    // Tested against an upper bound for the line rather than its exact size. Only a large indent
    // leads to the slower path through the scratch texts.
    if (static_cast<std::size_t>(indent) + plainLineRoom > OutputStream::claimLimit) {
        hexText.clear();
        operandText.clear();
        if (flat)
            appendHexBytes(hexText, bytes, 4);
        text::appendSignedPadded(operandText, signed32(bytes), 8);
        writeLine(indent, flat, hexText, label, operandText);
        CO::newLine();
        return;
    }
    const std::int64_t start = CO::column();
    char* const begin = CO::claimText(static_cast<std::size_t>(indent) + plainLineRoom);
    char* out = begin;
    // Text in the claimed room is not committed yet, so the current column is worked out from the
    // starting column and the bytes written so far.
    auto column = [&] { return start + (out - begin); };
    out = spaces(out, padding(column(), indent));
    if (flat)
        out = putHexBytes(out, bytes, 4);
    out = spaces(out, padding(column(), 26));
    out = copy(out, label);
    out = spaces(out, padding(column(), 44));
    char digits[text::maxDecimal];
    // The digits are made first because their count decides the padding: -12 gets five spaces in
    // front to fill eight places, while -2147483648 has eleven characters and is written whole.
    const std::size_t size = text::writeSigned(digits, signed32(bytes));
    if (size < 8)
        out = spaces(out, static_cast<std::int64_t>(8 - size));
    out = copy(out, {digits, size});
    CO::commitText(static_cast<std::size_t>(out - begin));
    CO::newLine();
}
}  // namespace

// Lists the instruction at `bytes`, whose offset in the code is `pc`, and returns how many bytes
// it took. `available` counts the bytes left from there and must be at least 1, as the first
// opcode is read unchecked. The last line is left without its newline on every return, so the
// caller has to end it.
std::uint32_t listGeneral(const CodeAttribute& code, const ConstantPoolArray* pool, const std::uint8_t* bytes,
                          std::uint32_t pc, int indent, std::uint64_t available)
{
    const bool braced = listingOptions.braced;
    const bool flat = !braced;

    // The offset and indent go out first: a lookup below may report on the
    // console, which can be the listing's own stream.
    if (flat)
        CO::printRawHex32(pc);
    CO::padTo(indent);

    std::string& hex = hexText;
    std::string& ops = operandText;
    hex.clear();
    ops.clear();

    // An instruction that would reach past the code: one line with what is
    // left of the code, and it consumes all of it.
    auto cutOff = [&](std::string_view label) {
        // Starts over, because hex may already hold the opcode and prefix bytes that are among the
        // bytes left.
        hex.clear();
        if (flat)
            appendHexBytes(hex, bytes, available);
        writeLine(-1, flat, hex, label, marker);
        return static_cast<std::uint32_t>(available);
    };

    std::uint64_t used = 0;
    std::uint32_t wideHigh = 0;
    const OpcodeInfo* row = nullptr;
    for (;;) {
        std::uint8_t opcode = bytes[used++];
        if (flat)
            hex.append(text::hexPair(opcode), 2);
        row = &opcodeTable[opcode];
        if (row->format != WidePrefix)
            break;
        if (used >= available)
            return cutOff("wide");
        // The byte after a prefix is the high half of the index whose low half follows the real
        // opcode: high byte 1 and operand byte 5 give 256 + 5 = 261. With several prefixes the
        // last high byte counts, though each adds its "WIDE:".
        wideHigh = static_cast<std::uint32_t>(bytes[used]) * 256;
        if (flat)
            hex.append(text::hexPair(bytes[used]), 2);
        ++used;
        ops += "WIDE:"sv;
        if (used >= available)
            return cutOff("wide");
    }
    // The row's position in the table is the opcode itself, which went out of scope with the loop.
    const std::string_view label = mnemonics()[static_cast<std::size_t>(row - opcodeTable.data())];
    const int format = row->format;

    if (format == TableSwitch || format == LookupSwitch) {
        const bool table = format == TableSwitch;
        // Values start at the next multiple of four counted from the start of the code: an opcode
        // at pc 5 is followed by two padding bytes, one at pc 3 by none.
        const std::uint64_t padding = (4 - (static_cast<std::uint64_t>(pc) + 1) % 4) % 4;
        const std::uint64_t headerEnd = used + padding + (table ? 12 : 8);
        // The header must be complete before the bounds or the pair count are read from it.
        if (headerEnd > available)
            return cutOff(label);
        const std::uint8_t* values = bytes + used + padding;
        std::uint64_t entries = 0;
        if (table) {
            // Held in 64 bits, as high - low + 1 can reach 2^32 for the widest bounds. Bounds 1
            // and 3 give three entries; a high below low gives none.
            std::int64_t low = signed32(values + 4), high = signed32(values + 8);
            entries = high >= low ? static_cast<std::uint64_t>(high - low + 1) : 0;
        } else {
            std::int32_t npairs = signed32(values + 4);
            // Counted in four-byte words, two for each pair, so that the total below suits both
            // switches. A negative count is taken as zero.
            entries = npairs > 0 ? static_cast<std::uint64_t>(npairs) * 2 : 0;
        }
        const std::uint64_t total = headerEnd + 4 * entries;
        // Checked before anything of the switch is written, so a table reaching past the code
        // becomes a single cut-off line.
        if (total > available)
            return cutOff(label);

        if (flat)
            appendHexBytes(hex, bytes + used, padding);
        writeLine(-1, flat, hex, label, ops);
        CO::newLine();
        switchEntry(flat, indent, values, "// default");
        if (table) {
            switchEntry(flat, indent, values + 4, "// low");
            switchEntry(flat, indent, values + 8, "// high");
            for (std::uint64_t i = 0; i < entries; ++i) {
                // switchEntry has already ended its own line, so this newline leaves an empty one
                // before each entry.
                CO::newLine();
                switchEntry(flat, indent, values + 12 + 4 * i, "// offset");
            }
        } else {
            switchEntry(flat, indent, values + 4, "// no of pairs");
            for (std::uint64_t i = 0; i < entries; i += 2) {
                CO::newLine();
                switchEntry(flat, indent, values + 8 + 4 * i, "// match");
                switchEntry(flat, indent, values + 12 + 4 * i, "// offset");
            }
        }
        // The texts still hold the opcode line or the last entry; the closing line has only
        // padding.
        hex.clear();
        ops.clear();
        writeLine(-1, flat, hex, "", ops);
        return static_cast<std::uint32_t>(total);
    }

    const std::uint32_t size = operandSize(format);
    if (used + size > available)
        return cutOff(label);
    const std::uint8_t* b = bytes + used;
    if (flat)
        appendHexBytes(hex, b, size);
    used += size;

    switch (format) {
    case NoOperandsAlt:
    case NoOperands:
        break;
    case Immediate8:
    case Immediate8Alt:
        ops += "0x"sv;
        ops.append(text::hexPair(b[0]), 2);
        break;
    case Immediate16:
    case Immediate16Alt:
    case Immediate24:
    case Immediate32:
        ops += "0x"sv;
        appendHexBytes(ops, b, size);
        break;
    case LocalIndex16:
    case LocalIndex8: {
        // Only the one-byte form takes the high byte from a prefix. The sum is at most 65280 + 255
        // = 65535, so the cast loses nothing.
        std::uint16_t number = static_cast<std::uint16_t>(format == LocalIndex16 ? unsigned16(b) : wideHigh + b[0]);
        appendIndex(ops, number);
        ops += "  // "sv;
        ops += code.localVariableName(number, pc);
        break;
    }
    case ImplicitLocal0:
    case ImplicitLocal1:
    case ImplicitLocal2:
    case ImplicitLocal3:
        ops += "  // "sv;
        // Relies on the four ImplicitLocal formats having consecutive values, which makes the
        // difference the local's number.
        ops += code.localVariableName(static_cast<std::uint16_t>(format - ImplicitLocal0), pc);
        break;
    case LocalIncrement: {
        std::uint16_t number = static_cast<std::uint16_t>(wideHigh + b[0]);
        appendIndex(ops, number);
        ops += " /*"sv;
        ops += code.localVariableName(number, pc);
        ops += "*/,"sv;
        // The increment is signed: byte 0xFF shows as -1.
        text::appendSigned(ops, static_cast<std::int8_t>(b[1]));
        break;
    }
    case MultiNewArray:
        ops += poolEntry(pool, unsigned16(b)).getClassName();
        ops += " ["sv;
        text::appendUnsigned(ops, b[2]);
        ops += "]"sv;
        break;
    case FieldRef:
    case MethodRef:
    case InterfaceMethodRef: {
        std::uint16_t index = unsigned16(b);
        const ConstantPool& entry = poolEntry(pool, index);
        // Separate statements fix the lookup order as signature, name, class name, the same as in
        // CodeListing::member, although the class name is printed first.
        std::string signature = entry.getSignature();
        std::string name = entry.getName();
        std::string className = entry.getClassName();
        appendIndex(ops, index);
        ops += format == InterfaceMethodRef ? "  // " : " // ";
        ops += className;
        ops += "."sv;
        ops += name;
        ops += "  Signature: "sv;
        ops += signature;
        if (format == InterfaceMethodRef) {
            ops += ", nargs = "sv;
            text::appendUnsigned(ops, b[2]);
        }
        break;
    }
    case ClassRef: {
        std::uint16_t index = unsigned16(b);
        appendIndex(ops, index);
        ops += "  // "sv;
        ops += poolEntry(pool, index).getClassName();
        break;
    }
    case ConstantIndex8:
    case ConstantIndex16: {
        std::uint32_t index = format == ConstantIndex8 ? wideHigh + b[0] : unsigned16(b);
        appendIndex(ops, index);
        ops += "  // "sv;
        ops += poolEntry(pool, index).getVirtualConstant();
        break;
    }
    case Branch32:
        appendBranch(ops, pc, signed32(b), braced);
        break;
    case Branch16:
        // The cast to 16 bits restores the sign before widening: 0xFFFD becomes -3.
        appendBranch(ops, pc, static_cast<std::int16_t>(unsigned16(b)), braced);
        break;
    case ArrayType:
        if (const char* name = arrayTypeName(b[0])) {
            ops += name;
        } else {
            ops += "- unknown type- ["sv;
            text::appendUnsigned(ops, b[0]);
            ops += "]"sv;
        }
        break;
    // Reached by a format without a case above; its operand bytes are still shown in the hex and
    // counted as used.
    default:
        ops += "unknown tag "sv;
        text::appendSigned(ops, format);
        break;
    }

    // The indent is -1 because the padding to it went out at the start.
    writeLine(-1, flat, hex, label, ops);
    return static_cast<std::uint32_t>(used);
}

}  // namespace listing
