// The instruction-by-instruction listing of a method's code.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "attributes/CodeAttribute.h"
#include "attributes/TableAttributes.h"
#include "bytecode/OpcodeTable.h"
#include "driver/ListingOptions.h"
#include "io/ClassOutput.h"
#include "io/OutputStream.h"
#include "io/TextFormat.h"

using CO = ClassOutput;
using namespace std::string_view_literals;

namespace {
// Scratch texts, reused so that listing an instruction allocates nothing.
std::string hexText;
std::string operandText;

std::int32_t signed32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                     static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
}

std::uint16_t unsigned16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// Operand bytes of the formats whose size is fixed.
std::uint32_t operandSize(int format)
{
    switch (format) {
    case Immediate8: case Immediate8Alt: case LocalIndex8: case ConstantIndex8: case ArrayType:
        return 1;
    case Immediate16: case Immediate16Alt: case LocalIndex16: case LocalIncrement: case FieldRef:
    case MethodRef: case ClassRef: case ConstantIndex16: case Branch16:
        return 2;
    case Immediate24: case MultiNewArray:
        return 3;
    case Immediate32: case InterfaceMethodRef: case Branch32:
        return 4;
    default:
        return 0;
    }
}

const char* arrayTypeName(std::uint8_t code)
{
    static const char* const names[] = {"boolean", "char", "float", "double", "byte", "short", "int", "long"};
    return code >= 4 && code <= 11 ? names[code - 4] : nullptr;
}

void appendHexBytes(std::string& out, const std::uint8_t* bytes, std::uint64_t count)
{
    text::appendHexBytes(out, bytes, static_cast<std::size_t>(count));
}

// The mnemonics as views, so that no line measures its label again.
const std::array<std::string_view, 256>& mnemonics()
{
    static const std::array<std::string_view, 256> views = [] {
        std::array<std::string_view, 256> v;
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = opcodeTable[i].mnemonic;
        return v;
    }();
    return views;
}

void appendIndex(std::string& out, std::uint32_t value)
{
    out += "0x"sv;
    text::appendHex(out, value, 4);
}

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
        appendIndex(out, static_cast<std::uint32_t>(pc + static_cast<std::uint64_t>(offset)));
    }
}


std::int64_t padding(std::int64_t column, int target)
{
    return column < target ? target - column : 1;
}

// Room for this many spaces more than the line needs lets short runs of
// padding be stored as one fixed block.
constexpr std::size_t padSlack = 64;

char* spaces(char* out, std::int64_t count)
{
    if (count <= static_cast<std::int64_t>(padSlack))
        std::memset(out, ' ', padSlack);
    else
        std::memset(out, ' ', static_cast<std::size_t>(count));
    return out + count;
}

char* copy(char* out, std::string_view text)
{
    // Short texts, the usual names, move as two overlapping words within
    // the text; an empty view may hold no pointer at all.
    const char* from = text.data();
    const std::size_t size = text.size();
    if (size >= 8 && size <= 16) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + size - 8, &tail, 8);
    } else if (size >= 4 && size < 8) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + size - 4, &tail, 4);
    } else if (size > 16) {
        std::memcpy(out, from, size);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            out[i] = from[i];
    }
    return out + size;
}

// Writes the rest of a line but its newline: padding up to the indent (none
// when it is negative), hex text (flat), label and operand text, each at its
// column. A line that fits is formatted in place at once.
void writeLine(int indent, bool flat, std::string_view hex, std::string_view label, std::string_view operands)
{
    if (!flat)
        hex = {};
    std::int64_t column = CO::column();
    const std::int64_t toIndent = indent >= 0 ? padding(column, indent) : 0;
    column += toIndent + static_cast<std::int64_t>(hex.size());
    const std::int64_t toLabel = padding(column, 26);
    column += toLabel + static_cast<std::int64_t>(label.size());
    const std::int64_t toOperands = padding(column, 44);
    const std::size_t size = static_cast<std::size_t>(column + toOperands - CO::column()) + operands.size();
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
    CO::commitText(static_cast<std::size_t>(out - start));
}

// Formats whose line needs no lookup, so that nothing can reach the console
// while the line is under way: their whole line is formatted in place.
bool selfContained(int format)
{
    switch (format) {
    case NoOperandsAlt: case NoOperands: case Immediate8: case Immediate8Alt: case Immediate16:
    case Immediate16Alt: case Immediate24: case Immediate32: case Branch16: case Branch32: case ArrayType:
        return true;
    default:
        return false;
    }
}

// Formats whose operand text is looked up in the pool or the local
// variable table; their lines are formatted in place around the lookups.
bool looksUp(int format)
{
    switch (format) {
    case LocalIndex16: case LocalIndex8: case ImplicitLocal0: case ImplicitLocal1: case ImplicitLocal2:
    case ImplicitLocal3: case LocalIncrement: case MultiNewArray: case FieldRef: case MethodRef:
    case InterfaceMethodRef: case ClassRef: case ConstantIndex8: case ConstantIndex16:
        return true;
    default:
        return false;
    }
}

// What the in-place paths need of each opcode, in one row: the mnemonic
// padded with spaces to a fixed width, so that it is stored in one move, its
// length, the operand size, whether the self-contained path takes the opcode
// (a self-contained format and a mnemonic that fits the width), and whether
// the looking-up path does.
constexpr std::size_t labelWidth = 16;
struct InPlaceRow {
    std::array<char, labelWidth> label;
    std::uint8_t labelLength;
    std::uint8_t operandSize;
    std::uint8_t format;
    bool taken;
    bool looksUp;
};

const std::array<InPlaceRow, 256>& inPlaceRows()
{
    static const std::array<InPlaceRow, 256> rows = [] {
        std::array<InPlaceRow, 256> table;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::string_view name = mnemonics()[i];
            const bool fits = name.size() <= labelWidth;
            table[i].label.fill(' ');
            if (fits)
                std::memcpy(table[i].label.data(), name.data(), name.size());
            table[i].labelLength = static_cast<std::uint8_t>(fits ? name.size() : 0);
            table[i].operandSize = static_cast<std::uint8_t>(operandSize(opcodeTable[i].format));
            table[i].format = static_cast<std::uint8_t>(opcodeTable[i].format);
            table[i].taken = fits && selfContained(opcodeTable[i].format);
            table[i].looksUp = looksUp(opcodeTable[i].format);
        }
        return table;
    }();
    return rows;
}

// Room a self-contained line needs beyond its indent: offset, hex text,
// label, operand text and the padding between them, with slack for the
// fixed-size moves.
constexpr std::size_t plainLineRoom = 256;

char* putHexBytes(char* out, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, out += 2)
        std::memcpy(out, text::hexPair(bytes[i]), 2);
    return out;
}

// "0x" and at least four hexadecimal digits, as appendIndex writes them.
char* putIndex(char* out, std::uint32_t value)
{
    const int needed = value == 0 ? 1 : (32 - std::countl_zero(value) + 3) / 4;
    const int digits = needed > 4 ? needed : 4;
    out[0] = '0';
    out[1] = 'x';
    text::writeHex(out + 2, value, digits);
    return out + 2 + digits;
}

char* putBranch(char* out, std::uint32_t pc, std::int64_t offset, bool braced)
{
    if (!braced)
        return putIndex(out, static_cast<std::uint32_t>(pc + static_cast<std::uint64_t>(offset)));
    std::memcpy(out, offset >= 1 ? "$ + " : "$ - ", 4);
    out += 4;
    return out + text::writeSigned(out, offset >= 1 ? offset - 1 : 1 - offset);
}

// One entry of a switch table on a line of its own.
void switchEntry(bool flat, int indent, const std::uint8_t* bytes, std::string_view label)
{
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
    auto column = [&] { return start + (out - begin); };
    out = spaces(out, padding(column(), indent));
    if (flat)
        out = putHexBytes(out, bytes, 4);
    out = spaces(out, padding(column(), 26));
    out = copy(out, label);
    out = spaces(out, padding(column(), 44));
    char digits[text::maxDecimal];
    const std::size_t size = text::writeSigned(digits, signed32(bytes));
    if (size < 8)
        out = spaces(out, static_cast<std::int64_t>(8 - size));
    out = copy(out, {digits, size});
    CO::commitText(static_cast<std::size_t>(out - begin));
    CO::newLine();
}

// The line of an instruction of a self-contained format whose operands lie
// within the code; the same text as the general path below.
// The part of an in-place line that starts at column 0 between its offset
// (flat) and its operand text: padding, room for the hex text, label and
// padding. It is the same for every line of an opcode at one indent in one
// style, so it is made once and then stored in fixed-size moves: the whole
// of it, or the parts before and from the hex text.
constexpr std::size_t headWidth = 64;
struct LineHead {
    std::array<char, 2 * headWidth> text;
    std::uint8_t size = 0;   // 0: not made yet, or too long for the move
    std::uint8_t hexAt = 0;  // where the hex text goes (flat)
};
struct LineHeads {
    int indent = -1;
    bool braced = false;
    std::array<LineHead, 256> heads;
};

LineHeads madeHeads;

// Makes the head of `opcode` for the indent and style of `madeHeads`.
[[gnu::noinline]] const LineHead& makeLineHead(std::uint8_t opcode)
{
    const int indent = madeHeads.indent;
    const bool braced = madeHeads.braced;
    LineHead& head = madeHeads.heads[opcode];
    // Formatted as a line at column 0 would be, behind an offset when flat.
    std::string scratch(static_cast<std::size_t>(indent) + plainLineRoom, ' ');
    char* const begin = scratch.data();
    const std::size_t offset = braced ? 0 : 8;
    char* out = begin + offset;
    out = spaces(out, padding(out - begin, indent));
    const std::size_t hexAt = static_cast<std::size_t>(out - begin) - offset;
    if (!braced)
        out += 2 * (1 + inPlaceRows()[opcode].operandSize);
    out = spaces(out, padding(out - begin, 26));
    const InPlaceRow& row = inPlaceRows()[opcode];
    std::memcpy(out, row.label.data(), labelWidth);
    out += row.labelLength;
    out = spaces(out, padding(out - begin, 44));
    const std::size_t size = static_cast<std::size_t>(out - begin) - offset;
    if (size <= headWidth && size != 0 && row.labelLength == mnemonics()[opcode].size()) {
        std::memcpy(head.text.data(), begin + offset, headWidth);
        head.size = static_cast<std::uint8_t>(size);
        head.hexAt = static_cast<std::uint8_t>(hexAt);
    }
    return head;
}

const LineHead& lineHead(std::uint8_t opcode, int indent, bool braced)
{
    if (madeHeads.indent != indent || madeHeads.braced != braced) [[unlikely]] {
        madeHeads.indent = indent;
        madeHeads.braced = braced;
        for (LineHead& head : madeHeads.heads)
            head.size = 0;
    }
    const LineHead& head = madeHeads.heads[opcode];
    return head.size != 0 ? head : makeLineHead(opcode);
}

std::uint32_t listSelfContained(const std::uint8_t* bytes, std::uint32_t pc, int indent, int format,
                                std::uint32_t size, bool braced)
{
    const bool flat = !braced;
    const std::int64_t start = CO::column();
    char* const begin = CO::claimText(static_cast<std::size_t>(indent) + plainLineRoom);
    char* out = begin;
    auto column = [&] { return start + (out - begin); };
    if (flat) {
        text::writeHex(out, pc, 8);
        out += 8;
    }
    const LineHead* head = start == 0 ? &lineHead(bytes[0], indent, braced) : nullptr;
    if (head && head->size != 0) {
        std::memcpy(out, head->text.data(), headWidth);
        if (flat)
            putHexBytes(out + head->hexAt, bytes, 1 + size);
        out += head->size;
    } else {
        out = spaces(out, padding(column(), indent));
        if (flat)
            out = putHexBytes(out, bytes, 1 + size);
        out = spaces(out, padding(column(), 26));
        const InPlaceRow& row = inPlaceRows()[bytes[0]];
        std::memcpy(out, row.label.data(), labelWidth);
        out += row.labelLength;
        out = spaces(out, padding(column(), 44));
    }

    const std::uint8_t* b = bytes + 1;
    switch (format) {
    case Immediate8:
    case Immediate8Alt:
    case Immediate16:
    case Immediate16Alt:
    case Immediate24:
    case Immediate32:
        *out++ = '0';
        *out++ = 'x';
        out = putHexBytes(out, b, size);
        break;
    case Branch32:
        out = putBranch(out, pc, signed32(b), braced);
        break;
    case Branch16:
        out = putBranch(out, pc, static_cast<std::int16_t>(unsigned16(b)), braced);
        break;
    case ArrayType:
        if (const char* name = arrayTypeName(b[0])) {
            out = copy(out, name);
        } else {
            out = copy(out, "- unknown type- ["sv);
            out += text::writeSigned(out, b[0]);
            *out++ = ']';
        }
        break;
    default:
        break;
    }
    *out++ = '\n';
    CO::commitLine(static_cast<std::size_t>(out - begin));
    return 1 + size;
}

// Room a looking-up line needs beyond its indent and the looked-up texts:
// offset, hex text, label, the short operand texts and the padding between
// them, with slack for the fixed-size moves.
constexpr std::size_t lookupLineRoom = 320;

CodeAttribute::PoolTexts& poolTexts(const CodeAttribute& code)
{
    if (!code.poolTexts)
        code.poolTexts = std::make_unique<CodeAttribute::PoolTexts>();
    return *code.poolTexts;
}

// getClassName of the entry at `index`.
std::string_view className(const CodeAttribute& code, const ConstantPoolArray* pool, std::uint32_t index)
{
    CodeAttribute::PoolTexts::ClassName& kept = poolTexts(code).classes[index % CodeAttribute::PoolTexts::slots];
    if (kept.index != index) {
        kept.text = poolEntry(pool, index).textAnswer(Lookup::ClassName);
        kept.index = index;
    }
    return kept.text;
}

// getSignature, getName and getClassName of the member reference at `index`,
// asked in that order.
const CodeAttribute::PoolTexts::Member& member(const CodeAttribute& code, const ConstantPoolArray* pool,
                                               std::uint32_t index)
{
    CodeAttribute::PoolTexts::Member& kept = poolTexts(code).members[index % CodeAttribute::PoolTexts::slots];
    if (kept.index != index) {
        const ConstantPool& entry = poolEntry(pool, index);
        kept.signature = entry.textAnswer(Lookup::Signature);
        kept.name = entry.textAnswer(Lookup::Name);
        kept.className = entry.textAnswer(Lookup::ClassName);
        kept.index = index;
    }
    return kept;
}

// getVirtualConstant of the entry at `index`; valid until the next call.
std::string_view constantText(const CodeAttribute& code, const ConstantPoolArray* pool, std::uint32_t index)
{
    CodeAttribute::PoolTexts::Constant& kept = poolTexts(code).constants[index % CodeAttribute::PoolTexts::slots];
    if (kept.index == index)
        return kept.text;
    operandText = poolEntry(pool, index).getVirtualConstant();
    if (operandText.size() <= CodeAttribute::PoolTexts::longestConstant) {
        kept.text = operandText;
        kept.index = index;
    }
    return operandText;
}

// The line of an instruction of a looking-up format whose operands lie
// within the code and that has no wide prefix; the same text as the general
// path below. The looked-up texts are views; the rest is written in place.
std::uint32_t listLookingUp(const CodeAttribute& code, const ConstantPoolArray* pool, const std::uint8_t* bytes,
                            std::uint32_t pc, int indent, int format, std::uint32_t size, bool braced)
{
    const bool flat = !braced;
    const LineHead* head = nullptr;
    {
        // The offset and indent go out first: a lookup below may report on
        // the console, which can be the listing's own stream.
        const std::int64_t start = CO::column();
        char* const begin = CO::claimText(static_cast<std::size_t>(indent) + 8 + headWidth + padSlack);
        char* out = begin;
        if (flat) {
            text::writeHex(out, pc, 8);
            out += 8;
        }
        head = start == 0 ? &lineHead(bytes[0], indent, braced) : nullptr;
        if (head && head->size != 0) {
            std::memcpy(out, head->text.data(), headWidth);
            out += head->hexAt;
        } else {
            head = nullptr;
            out = spaces(out, padding(start + (out - begin), indent));
        }
        CO::commitText(static_cast<std::size_t>(out - begin));
    }

    const std::uint8_t* b = bytes + 1;
    std::uint32_t index = 0;   // the local variable number or pool index shown
    std::string_view first, second, third;
    switch (format) {
    case LocalIndex16:
    case LocalIndex8:
        index = format == LocalIndex16 ? unsigned16(b) : b[0];
        first = code.localVariableName(static_cast<std::uint16_t>(index), pc);
        break;
    case ImplicitLocal0:
    case ImplicitLocal1:
    case ImplicitLocal2:
    case ImplicitLocal3:
        first = code.localVariableName(static_cast<std::uint16_t>(format - ImplicitLocal0), pc);
        break;
    case LocalIncrement:
        index = b[0];
        first = code.localVariableName(b[0], pc);
        break;
    case MultiNewArray:
    case ClassRef:
        index = unsigned16(b);
        first = className(code, pool, index);
        break;
    case FieldRef:
    case MethodRef:
    case InterfaceMethodRef: {
        index = unsigned16(b);
        const CodeAttribute::PoolTexts::Member& texts = member(code, pool, index);
        first = texts.className;
        second = texts.name;
        third = texts.signature;
        break;
    }
    case ConstantIndex8:
    case ConstantIndex16:
        index = format == ConstantIndex8 ? b[0] : unsigned16(b);
        first = constantText(code, pool, index);
        break;
    default:
        break;
    }

    const std::string_view label = mnemonics()[bytes[0]];
    const std::size_t room = lookupLineRoom + label.size() + first.size() + second.size() + third.size();
    // A line too long for one claim is formatted as a text of its own.
    const bool inPlace = static_cast<std::size_t>(indent) + room <= OutputStream::claimLimit;
    std::string longLine;
    if (!inPlace)
        longLine.resize(room);
    char* const begin = inPlace ? CO::claimText(room) : longLine.data();
    const std::int64_t start = CO::column();
    char* out = begin;
    auto column = [&] { return start + (out - begin); };
    if (head) {
        std::memcpy(out, head->text.data() + head->hexAt, headWidth);
        if (flat)
            putHexBytes(out, bytes, 1 + size);
        out += head->size - head->hexAt;
    } else {
        if (flat)
            out = putHexBytes(out, bytes, 1 + size);
        out = spaces(out, padding(column(), 26));
        out = copy(out, label);
        out = spaces(out, padding(column(), 44));
    }
    switch (format) {
    case LocalIndex16:
    case LocalIndex8:
    case ClassRef:
    case ConstantIndex8:
    case ConstantIndex16:
        out = putIndex(out, index);
        out = copy(out, "  // "sv);
        out = copy(out, first);
        break;
    case ImplicitLocal0:
    case ImplicitLocal1:
    case ImplicitLocal2:
    case ImplicitLocal3:
        out = copy(out, "  // "sv);
        out = copy(out, first);
        break;
    case LocalIncrement:
        out = putIndex(out, index);
        out = copy(out, " /*"sv);
        out = copy(out, first);
        out = copy(out, "*/,"sv);
        out += text::writeSigned(out, static_cast<std::int8_t>(b[1]));
        break;
    case MultiNewArray:
        out = copy(out, first);
        out = copy(out, " ["sv);
        out += text::writeSigned(out, b[2]);
        *out++ = ']';
        break;
    case FieldRef:
    case MethodRef:
    case InterfaceMethodRef:
        out = putIndex(out, index);
        out = copy(out, format == InterfaceMethodRef ? "  // "sv : " // "sv);
        out = copy(out, first);
        *out++ = '.';
        out = copy(out, second);
        out = copy(out, "  Signature: "sv);
        out = copy(out, third);
        if (format == InterfaceMethodRef) {
            out = copy(out, ", nargs = "sv);
            out += text::writeSigned(out, b[2]);
        }
        break;
    default:
        break;
    }
    if (inPlace) {
        *out++ = '\n';
        CO::commitLine(static_cast<std::size_t>(out - begin));
    } else {
        CO::printString({begin, static_cast<std::size_t>(out - begin)});
        CO::newLine();
    }
    return 1 + size;
}
}

std::string_view CodeAttribute::localVariableName(std::uint16_t number, std::uint32_t pc) const
{
    if (localVariableTable)
        return localVariableTable->lookupName(number, pc);
    static std::string name;
    name = "LocalVar_";
    text::appendUnsigned(name, number);
    return name;
}

namespace {
// Every other line: wide prefixes, switches, instructions cut off by the end
// of the code, unknown formats, and indents too deep for the in-place paths.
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
        wideHigh = static_cast<std::uint32_t>(bytes[used]) * 256;
        if (flat)
            hex.append(text::hexPair(bytes[used]), 2);
        ++used;
        ops += "WIDE:"sv;
        if (used >= available)
            return cutOff("wide");
    }
    const std::string_view label = mnemonics()[static_cast<std::size_t>(row - opcodeTable.data())];
    const int format = row->format;

    if (format == TableSwitch || format == LookupSwitch) {
        const bool table = format == TableSwitch;
        const std::uint64_t padding = (4 - (static_cast<std::uint64_t>(pc) + 1) % 4) % 4;
        const std::uint64_t headerEnd = used + padding + (table ? 12 : 8);
        if (headerEnd > available)
            return cutOff(label);
        const std::uint8_t* values = bytes + used + padding;
        std::uint64_t entries = 0;
        if (table) {
            std::int64_t low = signed32(values + 4), high = signed32(values + 8);
            entries = high >= low ? static_cast<std::uint64_t>(high - low + 1) : 0;
        } else {
            std::int32_t npairs = signed32(values + 4);
            entries = npairs > 0 ? static_cast<std::uint64_t>(npairs) * 2 : 0;
        }
        const std::uint64_t total = headerEnd + 4 * entries;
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
        ops += code.localVariableName(static_cast<std::uint16_t>(format - ImplicitLocal0), pc);
        break;
    case LocalIncrement: {
        std::uint16_t number = static_cast<std::uint16_t>(wideHigh + b[0]);
        appendIndex(ops, number);
        ops += " /*"sv;
        ops += code.localVariableName(number, pc);
        ops += "*/,"sv;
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
    default:
        ops += "unknown tag "sv;
        text::appendSigned(ops, format);
        break;
    }

    writeLine(-1, flat, hex, label, ops);
    return static_cast<std::uint32_t>(used);
}
}

std::uint32_t CodeAttribute::listInstruction(const std::uint8_t* bytes, std::uint32_t pc, int indent) const
{
    const std::uint64_t available = static_cast<std::uint64_t>(code_length) - pc;
    const InPlaceRow& row = inPlaceRows()[bytes[0]];
    if (1u + row.operandSize <= available &&
        static_cast<std::size_t>(indent) + std::max(plainLineRoom, lookupLineRoom) <= OutputStream::claimLimit) {
        if (row.taken)
            return listSelfContained(bytes, pc, indent, row.format, row.operandSize, listingOptions.braced);
        if (row.looksUp)
            return listLookingUp(*this, pool, bytes, pc, indent, row.format, row.operandSize, listingOptions.braced);
    }
    const std::uint32_t size = listGeneral(*this, pool, bytes, pc, indent, available);
    CO::newLine();
    return size;
}

void CodeAttribute::listCode(int indent) const
{
    for (std::uint32_t pc = 0; pc < code_length;) {
        const std::uint32_t size = listInstruction(code.data() + pc, pc, indent);
        if (size >= code_length - pc)
            break;
        pc += size;
    }
    poolTexts.reset();
}
