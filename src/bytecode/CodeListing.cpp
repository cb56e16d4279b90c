#include "bytecode/CodeListing.h"

#include "bytecode/ShownBytes.h"
#include "core/ListingOptions.h"
#include "io/ClassOutput.h"

using namespace std::string_view_literals;

namespace {
// istore to astore_3, one run of opcodes; the opcode sits right before the
// operands, behind any prefix.
bool isStore(const Instruction& in)
{
    const std::uint8_t opcode = in.bytes[in.headLength - in.operandSize - 1];
    return opcode >= 0x36 && opcode <= 0x4E;
}
}  // namespace

// In the current reading a store names the variable it initialises. Inline,
// as most locals are named again and again in the same way.
template <Reading reading>
[[gnu::always_inline]] inline std::string_view CodeListing::localName(std::uint32_t number, const Instruction& in)
{
    const auto slot = static_cast<std::uint16_t>(number);
    if (!names_)
        return madeUpName(slot);
    if (reading == Reading::Current && isStore(in))
        return names_->storeName(slot, in.pc, in.pc + in.length);
    return names_->name(slot, in.pc);
}

namespace {
// The writers of operands of a bounded size take a LinePiece (whose room the
// line's piece includes) or the ListingLine itself, which have the same
// writes. Inline, so that a piece stays in registers.

// The element type of newarray by its name, or its code when it has none.
template <class Writer>
[[gnu::always_inline]] inline void writeArrayType(Writer& out, std::uint8_t code)
{
    if (code >= firstArrayType && code - firstArrayType < static_cast<int>(std::size(arrayTypeNames))) {
        out.text(arrayTypeNames[code - firstArrayType]);
        return;
    }
    out.text(unknownArrayType);
    out.decimal(code);
    out.character(']');
}

// The listing is made for one reading at a time (a template argument, chosen
// once per listing), so that the early reading's code has none of the
// current reading's tests.

// The bytes, and for bipush and sipush in the current reading the signed
// value they push.
template <Reading reading, class Writer>
[[gnu::always_inline]] inline void writeImmediate(Writer& out, const Instruction& in)
{
    const std::uint8_t* b = in.operands();
    out.text("0x"sv);
    out.hexBytes(b, in.operandSize);
    const std::uint8_t opcode = in.bytes[in.headLength - in.operandSize - 1];
    if (reading == Reading::Early || (opcode != 0x10 && opcode != 0x11))
        return;
    out.text("  // "sv);
    out.decimal(opcode == 0x10 ? static_cast<std::int8_t>(b[0]) : static_cast<std::int16_t>(unsigned16(b)));
}

// A branch target: relative to the byte after the opcode (braced), or the
// offset it stands for (flat).
template <class Writer>
[[gnu::always_inline]] inline void writeBranch(Writer& out, const Instruction& in, bool braced)
{
    const std::int64_t offset = in.branchOffset();
    if (!braced) {
        out.index(static_cast<std::uint32_t>(in.pc + static_cast<std::uint64_t>(offset)));
        return;
    }
    out.text(offset >= 1 ? "$ + "sv : "$ - "sv);
    out.decimal(offset >= 1 ? offset - 1 : 1 - offset);
}

// Room for any of them, and the line's end.
constexpr std::size_t boundedOperandRoom = 64;

// The operands of a bounded size, written into the line's piece: false for
// those with looked-up texts, which the line writes.
template <Reading reading>
[[gnu::always_inline]] inline bool writeBoundedOperands(LinePiece& piece, const Instruction& in, bool braced)
{
    // Most instructions have no operands: a test the branch predictor learns
    // spares them the switch's indirect jump, which it mostly cannot.
    if (in.kind == OperandKind::None) {
        // The braced line of an opcode that names no instruction shows it.
        if (reading == Reading::Current && braced && in.label == unnamedOpcode) [[unlikely]] {
            piece.text("0x"sv);
            piece.hexBytes(in.bytes, 1);
        }
        return true;
    }
    switch (in.kind) {
    case OperandKind::Immediate:
        writeImmediate<reading>(piece, in);
        return true;
    case OperandKind::Branch:
        writeBranch(piece, in, braced);
        return true;
    case OperandKind::ArrayType:
        writeArrayType(piece, in.operands()[0]);
        return true;
    default:
        return false;
    }
}

// A member reference: its index, class, name and signature, for an interface
// call the argument count (and braced, in the current reading, the byte after
// it when it is not zero), and for a dynamic call the two bytes after the
// index when they are not zero, with the marker (braced before the comment,
// flat at the end of the line).
template <Reading reading>
void writeMember(ListingLine& line, const Instruction& in, const MemberTexts& member, bool braced)
{
    const bool interface = in.kind == OperandKind::InterfaceMember;
    line.index(unsigned16(in.operands()));
    // Braced, a dynamic call's odd bytes stand before the comment, so that
    // no text of the pool's at its end can be taken for them.
    const bool oddBytes = in.kind == OperandKind::DynamicCall && (in.operands()[2] | in.operands()[3]) != 0;
    if (reading == Reading::Current && braced && oddBytes) {
        line.text(", 0x"sv);
        line.hexBytes(in.operands() + 2, 2);
        line.character(' ');
        line.text(marker);
    }
    line.text(interface ? "  // "sv : " // "sv);
    line.text(member.className);
    line.character(member.separator);
    line.text(member.name);
    line.text("  Signature: "sv);
    line.text(member.signature);
    if (interface) {
        line.text(", nargs = "sv);
        line.decimal(in.operands()[2]);
    }
    if constexpr (reading == Reading::Current) {
        if (braced && interface && in.operands()[3] != 0) {
            line.text(", 0x"sv);
            line.hexBytes(in.operands() + 3, 1);
        }
        if (!braced && oddBytes) {
            line.text(", 0x"sv);
            line.hexBytes(in.operands() + 2, 2);
            line.character(' ');
            line.text(marker);
        }
    }
}

// Only the current reading leaves locals unnamed.
template <Reading reading>
bool hasName(std::string_view name)
{
    return reading == Reading::Early || !LocalNames::isUnnamed(name);
}

// A local's name as a comment after its number, when it has one.
template <Reading reading>
void writeLocalName(ListingLine& line, std::string_view name)
{
    if (!hasName<reading>(name))
        return;
    line.text("  // "sv);
    line.text(name);
}

// iinc: the local number, its name when it has one, and the increment (a
// byte, or two bytes in the current wide form).
template <Reading reading>
void writeIncrement(ListingLine& line, const Instruction& in, CodeListing& texts)
{
    const std::uint8_t* b = in.operands();
    const bool wide = reading == Reading::Current && in.operandSize == 4;
    const std::uint32_t number = wide ? unsigned16(b) : in.wideHigh + b[0];
    line.index(number);
    if (const std::string_view name = texts.localName<reading>(number, in); hasName<reading>(name)) {
        line.text(" /*"sv);
        line.text(name);
        line.text("*/"sv);
    }
    line.character(',');
    line.decimal(wide ? static_cast<std::int16_t>(unsigned16(b + 2)) : static_cast<std::int8_t>(b[1]));
}

// The operands at the comment column, with the texts they stand for. The
// line is under way, so any report a lookup brings waits for its end.
template <Reading reading>
void writeOperands(ListingLine& line, const Instruction& in, CodeListing& texts, bool braced)
{
    for (std::uint32_t i = 0; i < in.widePrefixes; ++i)
        line.text("WIDE:"sv);
    const std::uint8_t* b = in.operands();
    switch (in.kind) {
    case OperandKind::TableSwitch: case OperandKind::LookupSwitch:
        if (reading == Reading::Current && braced)
            shown_bytes::writePadding(line, in);
        break;
    case OperandKind::None: case OperandKind::WidePrefix: case OperandKind::WideOpcode:
        break;
    case OperandKind::Immediate:
        writeImmediate<reading>(line, in);
        break;
    case OperandKind::LocalIndex:
        line.index(in.index());
        writeLocalName<reading>(line, texts.localName<reading>(in.index(), in));
        break;
    case OperandKind::ImplicitLocal:
        writeLocalName<reading>(line, texts.localName<reading>(in.implicitLocal, in));
        break;
    case OperandKind::ClassIndex:
        line.index(unsigned16(b));
        line.text("  // "sv);
        line.text(texts.className(unsigned16(b), in));
        break;
    case OperandKind::ConstantIndex:
        line.index(in.index());
        line.text("  // "sv);
        line.text(texts.constant(in.index(), in));
        break;
    case OperandKind::LocalIncrement:
        writeIncrement<reading>(line, in, texts);
        break;
    case OperandKind::ArrayDimensions:
        if (reading == Reading::Current && braced) {
            shown_bytes::writeDimensions(line, in, texts);
            break;
        }
        line.text(texts.className(unsigned16(b), in));
        line.text(" ["sv);
        line.decimal(b[2]);
        line.character(']');
        break;
    case OperandKind::MemberIndex: case OperandKind::InterfaceMember:
        writeMember<reading>(line, in, texts.member(unsigned16(b), in), braced);
        break;
    case OperandKind::DynamicCall:
        writeMember<reading>(line, in, texts.dynamicCall(unsigned16(b), in), braced);
        break;
    case OperandKind::Branch:
        writeBranch(line, in, braced);
        break;
    case OperandKind::ArrayType:
        writeArrayType(line, b[0]);
        break;
    }
}

// Offset and bytes (flat), mnemonic at the value column, operands at the
// comment column. The line is written as one piece up to its operands, and
// to its end when they are of a bounded size: an offset, the padding to four
// columns and the few bytes and the mnemonic between them need less than
// `headRoom` besides the indent. Bytes that do not fit, of a cut-off
// instruction or a run of prefixes, go between two pieces.
template <Reading reading>
void writeLine(ListingLine& line, const Instruction& in, CodeListing& texts, bool braced)
{
    constexpr std::size_t headRoom =
        128 + 2 * LinePiece::shortHex + instruction_detail::DecodeRow::labelRoom + boundedOperandRoom;
    const int indent = line.indent();
    const std::size_t room = headRoom + static_cast<std::size_t>(indent);
    LinePiece head = line.piece(room);
    if (!braced) {
        head.hex(in.pc, 8);
        head.padTo(indent);
        if (in.headLength > LinePiece::shortHex) [[unlikely]] {
            line.keep(head);
            line.hexBytes(in.bytes, in.headLength);
            head = line.piece(room);
        } else {
            head.hexBytes(in.bytes, in.headLength);
        }
    } else {
        head.padTo(indent);
    }
    head.padTo(ClassOutput::valueColumn);
    head.paddedText<instruction_detail::DecodeRow::labelRoom>(in.label);
    head.padTo(ClassOutput::commentColumn);
    if (!in.marked && in.widePrefixes == 0 && writeBoundedOperands<reading>(head, in, braced)) {
        head.newLine();
        line.keep(head);
        return;
    }
    line.keep(head);
    if (in.marked) {
        if (reading == Reading::Current && braced)
            shown_bytes::writeCutOff(line, in);
        line.text(marker);
    } else
        writeOperands<reading>(line, in, texts, braced);
    line.newLine();
}

// A switch's values, each on a line of its own: the header's, then every
// offset (or match and offset) after an empty line; a line with only the
// padding to the comment column ends the switch. With `targets` (the current
// reading) each offset is followed by the key it is for and the pc it
// leads to, as javap shows them ("1: 28", "default: 37").
// Out of line: switches are rare, and the code loop stays small.
[[gnu::noinline]] void writeSwitchValues(ListingLine& line, const Instruction& in, bool braced, bool targets)
{
    // Each line is one piece: an empty line before it, the padding to three
    // columns, four bytes, a label, the value and the key and target after it.
    const std::size_t room = 256 + static_cast<std::size_t>(line.indent());
    auto value = [&](const std::uint8_t* bytes, std::string_view label, bool afterEmptyLine) {
        LinePiece piece = line.piece(room);
        if (afterEmptyLine)
            piece.newLine();
        piece.padTo(line.indent());
        if (!braced)
            piece.hexBytes(bytes, 4);
        piece.padTo(ClassOutput::valueColumn);
        piece.text(label);
        piece.padTo(ClassOutput::commentColumn);
        piece.decimal(signed32(bytes), 8);
        return piece;
    };
    // `key` is null for the default.
    auto offset = [&](LinePiece& piece, const std::uint8_t* bytes, const std::int64_t* key) {
        piece.text("  "sv);
        if (key)
            piece.decimal(*key);
        else
            piece.text("default"sv);
        piece.text(": "sv);
        piece.decimal(static_cast<std::int64_t>(in.pc) + signed32(bytes));
    };
    static constexpr std::string_view labels[] = {"// default", "// low",   "// high",
                                                  "// no of pairs", "// match", "// offset"};
    const bool table = in.kind == OperandKind::TableSwitch;
    forEachSwitchValue(in, [&](const std::uint8_t* bytes, SwitchValue what, const std::int64_t* key) {
        const bool afterEmptyLine = what == SwitchValue::Match || (table && what == SwitchValue::Offset);
        LinePiece piece = value(bytes, labels[static_cast<int>(what)], afterEmptyLine);
        if (targets && (what == SwitchValue::Default || what == SwitchValue::Offset))
            offset(piece, bytes, key);
        piece.newLine();
        line.keep(piece);
    });
    line.toValue();
    line.toComment();
    line.newLine();
}
}  // namespace

std::string_view CodeListing::currentLocalName(std::uint32_t number, const Instruction& in)
{
    return localName<Reading::Current>(number, in);
}

void CodeListing::list()
{
    if (reading_ == Reading::Current)
        listIn<Reading::Current>();
    else
        listIn<Reading::Early>();
}

template <Reading reading>
void CodeListing::listIn()
{
    ListingLine line(out_);
    // Each instruction takes at least one byte and at most what is left.
    for (std::uint32_t pc = 0; pc < code_.size();) {
        const Instruction in = decodeInstruction(code_, pc, decodeRowsFor(reading));
        writeLine<reading>(line, in, *this, braced_);
        if (in.hasSwitchValues())
            writeSwitchValues(line, in, braced_, reading == Reading::Current);
        pc += in.length;
    }
}
