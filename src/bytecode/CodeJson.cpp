/*
 * Writes a method's bytecode as a JSON array with one item per instruction. json() decodes from pc
 * 0 and steps by each instruction's length; operands() then adds the members that suit the operand
 * kind, leaving switches to switchValues and member references to memberOperands. Members go
 * straight to the shared writer, so the order of calls is the order of the output, and each begun
 * item or array must be ended before its parent goes on.
 */
#include "bytecode/CodeListing.h"

#include "constpool/ConstantPool.h"
#include "io/ClassOutput.h"

namespace {
// A local's number and, when the table names it there, its name.
void local(JsonWriter& json, std::uint32_t number, std::string_view name)
{
    json.member("local", number);
    if (!LocalNames::isUnnamed(name))
        json.member("local_name", name);
}

void resolved(JsonWriter& json, std::uint32_t index, std::string_view text)
{
    json.member("index", index);
    json.member("resolved", text);
    if (text.find(marker) != std::string_view::npos)
        json.member("marked", true);
}

// A member reference: its class (or, for a call site, "#" and its bootstrap
// method's number), name and signature. True when a text holds the marker.
bool memberRef(JsonWriter& json, std::uint32_t index, const MemberTexts& texts)
{
    json.member("index", index);
    json.member(texts.separator == ':' ? "bootstrap" : "class", texts.className);
    json.member("member", texts.name);
    json.member("signature", texts.signature);
    // The finding is returned rather than written, so that the caller can join it with its own
    // test and write "marked" once, after the other members.
    const std::string_view all[] = {texts.className, texts.name, texts.signature};
    for (const std::string_view text : all)
        if (text.find(marker) != std::string_view::npos)
            return true;
    return false;
}

// A switch's value: an item of four bytes, signed, with the key and the
// target of an offset (`key` null for the default's).
void switchValue(JsonWriter& json, const Instruction& in, std::uint32_t codeOffset, const std::uint8_t* bytes,
                 std::string_view name, const std::int64_t* key = nullptr, bool isOffset = false)
{
    // The value's place within the instruction plus the pc gives its place in the code: 4 bytes
    // into an instruction at pc 8 is 12, or 112 in the file when the code starts at 100.
    const auto at = static_cast<std::uint32_t>(bytes - in.bytes) + in.pc;
    json.beginItem(name, codeOffset + at, bytes, 4);
    json.member("value", std::int64_t{signed32(bytes)});
    if (isOffset) {
        if (key)
            json.member("key", *key);
        // Targets count from the instruction's pc, not from the value's own place. The sum is made
        // in 64 bits, so pc 8 with offset -12 gives -4 instead of wrapping.
        json.member("target", static_cast<std::int64_t>(in.pc) + signed32(bytes));
    }
    json.endObject();
}

void switchValues(JsonWriter& json, const Instruction& in, std::uint32_t codeOffset)
{
    // The head is the opcode and the padding here, so a head of 4 bytes has 3 of padding.
    const std::uint32_t padding = in.headLength - 1;
    json.memberHex("padding", in.bytes + 1, padding);
    json.key("values");
    json.beginArray();
    // Indexed by SwitchValue, so the names must stand in the order of its enumerators.
    static constexpr std::string_view names[] = {"default", "low", "high", "npairs", "match", "offset"};
    forEachSwitchValue(in, [&](const std::uint8_t* bytes, SwitchValue what, const std::int64_t* key) {
        const bool isOffset = what == SwitchValue::Default || what == SwitchValue::Offset;
        switchValue(json, in, codeOffset, bytes, names[static_cast<int>(what)], key, isOffset);
    });
    json.endArray();
}

std::string_view arrayType(std::uint8_t code)
{
    // The lower bound is tested before the subtraction is used as an index; a code outside the
    // table gives an empty text, and the caller then writes no type.
    if (code >= firstArrayType && code - firstArrayType < static_cast<int>(std::size(arrayTypeNames)))
        return arrayTypeNames[code - firstArrayType];
    return {};
}
}  // namespace

void CodeListing::json()
{
    JsonWriter& json = out_.json();
    json.beginArray();
    // The next pc comes from the decoded length, which must be at least 1 for the loop to end.
    for (std::uint32_t pc = 0; pc < code_.size();) {
        const Instruction in = decodeInstruction(code_, pc, decodeRowsFor(Reading::Current));
        json.beginItem("instruction", codeOffset_ + pc, in.bytes, in.length);
        json.member("pc", pc);
        json.memberOwn("mnemonic", in.label);
        // A marked instruction gets no operand members; its bytes are still handed to the item.
        if (in.marked)
            json.member("marked", true);
        else
            operands(in);
        json.endObject();
        pc += in.length;
    }
    json.endArray();
}

void CodeListing::operands(const Instruction& in)
{
    JsonWriter& json = out_.json();
    if (in.widePrefixes > 0)
        json.member("wide_prefixes", in.widePrefixes);
    const std::uint8_t* b = in.operands();
    switch (in.kind) {
    case OperandKind::None: case OperandKind::WidePrefix: case OperandKind::WideOpcode: return;
    case OperandKind::TableSwitch: case OperandKind::LookupSwitch: switchValues(json, in, codeOffset_); return;
    case OperandKind::Immediate: {
        // The opcode stands just before the operands, which end the head. With one prefix and one
        // operand byte the head is 3 long and the opcode is at 1, so prefixes are stepped over.
        const std::uint8_t opcode = in.bytes[in.headLength - in.operandSize - 1];
        std::int64_t value = 0;
        // High byte first: 0x01 0x2C gives 300.
        for (std::uint8_t i = 0; i < in.operandSize; ++i)
            value = value << 8 | b[i];
        // These two opcodes, bipush and sipush, take signed operands: 0xFF becomes -1 for the
        // first, 0xFFFF for the second. Other immediates stay unsigned.
        if (opcode == 0x10)
            value = static_cast<std::int8_t>(b[0]);
        else if (opcode == 0x11)
            value = static_cast<std::int16_t>(unsigned16(b));
        json.member("value", value);
        return;
    }
    case OperandKind::LocalIndex: local(json, in.index(), currentLocalName(in.index(), in)); return;
    case OperandKind::ImplicitLocal:
        local(json, in.implicitLocal, currentLocalName(in.implicitLocal, in));
        return;
    case OperandKind::LocalIncrement: {
        // Four operand bytes are a two-byte local number and a two-byte increment; otherwise each
        // has one byte, and wideHigh is added to the number: 256 and 5 give local 261. The
        // increment is signed in both forms.
        const bool wide = in.operandSize == 4;
        const std::uint32_t number = wide ? unsigned16(b) : in.wideHigh + b[0];
        local(json, number, currentLocalName(number, in));
        json.member("increment", std::int64_t{wide ? static_cast<std::int16_t>(unsigned16(b + 2))
                                                   : static_cast<std::int8_t>(b[1])});
        return;
    }
    case OperandKind::ClassIndex: resolved(json, unsigned16(b), className(unsigned16(b), in)); return;
    case OperandKind::ConstantIndex: resolved(json, in.index(), constant(in.index(), in)); return;
    case OperandKind::ArrayDimensions:
        resolved(json, unsigned16(b), className(unsigned16(b), in));
        json.member("dimensions", b[2]);
        return;
    case OperandKind::MemberIndex: case OperandKind::InterfaceMember: case OperandKind::DynamicCall:
        memberOperands(in);
        return;
    case OperandKind::Branch:
        json.member("branch", in.branchOffset());
        json.member("target", static_cast<std::int64_t>(in.pc) + in.branchOffset());
        return;
    case OperandKind::ArrayType:
        json.member("value", b[0]);
        // The number is written even when no type name belongs to it.
        if (const std::string_view type = arrayType(b[0]); !type.empty())
            json.member("type", type);
        return;
    }
}

void CodeListing::memberOperands(const Instruction& in)
{
    JsonWriter& json = out_.json();
    const std::uint8_t* b = in.operands();
    const std::uint16_t index = unsigned16(b);
    const bool dynamic = in.kind == OperandKind::DynamicCall;
    // memberRef writes its members at once, so they precede those added below.
    bool marked = memberRef(json, index, dynamic ? dynamicCall(index, in) : member(index, in));
    if (in.kind == OperandKind::InterfaceMember) {
        json.member("nargs", b[2]);
        json.member("fourth_byte", b[3]);
    } else if (dynamic) {
        json.member("zero_bytes", std::uint32_t{unsigned16(b + 2)});
        // Nonzero bytes after a call site's index mark the instruction even when its texts hold no
        // marker.
        marked = marked || unsigned16(b + 2) != 0;
    }
    if (marked)
        json.member("marked", true);
}
