// The instruction-by-instruction listing of a method's code. Most lines are
// formatted in place, straight into the listing's buffer; the rest take the
// general path.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "attributes/CodeAttribute.h"
#include "attributes/TableAttributes.h"
#include "bytecode/GeneralListing.h"
#include "bytecode/LineText.h"
#include "bytecode/OpcodeTable.h"
#include "driver/ListingOptions.h"
#include "io/ClassOutput.h"
#include "io/OutputStream.h"
#include "io/TextFormat.h"

using CO = ClassOutput;
using namespace std::string_view_literals;
using namespace listing;

namespace {
// The text of the last constant looked up that was too long to keep.
std::string lookedUpConstant;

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

// The part of an in-place line that starts at column 0 between its offset
// (flat) and its operand text: padding, the opcode's hex digits and room for
// those of its operands (flat), label and padding. It is the same for every
// line of an opcode at one indent in one style, so it is made once and then
// stored in fixed-size moves: the whole of it, or the parts before and from
// the hex text.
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
        out = putHexBytes(out, &opcode, 1) + 2 * inPlaceRows()[opcode].operandSize;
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

// The line of an instruction of a self-contained format whose operands lie
// within the code; the same text as the general path.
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
            putHexBytes(out + head->hexAt + 2, bytes + 1, size);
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
    lookedUpConstant = poolEntry(pool, index).getVirtualConstant();
    if (lookedUpConstant.size() <= CodeAttribute::PoolTexts::longestConstant) {
        kept.text = lookedUpConstant;
        kept.index = index;
    }
    return lookedUpConstant;
}

// The line of an instruction of a looking-up format whose operands lie
// within the code and that has no wide prefix; the same text as the general
// path. The looked-up texts are views; the rest is written in place.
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
            putHexBytes(out + 2, bytes + 1, size);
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
}  // namespace

std::string_view CodeAttribute::localVariableName(std::uint16_t number, std::uint32_t pc) const
{
    if (localVariableTable)
        return localVariableTable->lookupName(number, pc);
    static std::string name;
    name = "LocalVar_";
    text::appendUnsigned(name, number);
    return name;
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
