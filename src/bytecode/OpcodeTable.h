#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// How an instruction's operands are decoded and shown.
enum OperandFormat : int {
    NoOperandsAlt = 0, NoOperands = 1, Immediate8 = 2, Immediate8Alt = 3, Immediate16 = 4,
    Immediate16Alt = 5, Immediate24 = 6, Immediate32 = 7, LocalIndex16 = 8, LocalIndex8 = 9,
    ImplicitLocal0 = 10, ImplicitLocal1 = 11, ImplicitLocal2 = 12, ImplicitLocal3 = 13,
    LocalIncrement = 14, MultiNewArray = 15, WidePrefix = 16, FieldRef = 17, MethodRef = 18,
    ClassRef = 19, ConstantIndex8 = 20, ConstantIndex16 = 21, InterfaceMethodRef = 22,
    Branch32 = 23, Branch16 = 24, ArrayType = 25, TableSwitch = 26, LookupSwitch = 27,
    // Only the current reading's rows use these.
    InvokeDynamicRef = 28, WideOpcode = 29, WideLocalIncrement = 30,
};

inline constexpr int operandFormatCount = WideLocalIncrement + 1;

// What the bytes after an opcode hold, and so how its line shows them.
enum class OperandKind : std::uint8_t {
    None,               // nothing
    Immediate,          // the bytes in hexadecimal
    LocalIndex,         // a local variable number and its name
    ImplicitLocal,      // a local variable number given by the opcode: its name only
    LocalIncrement,     // a local variable number and a signed increment
    ClassIndex,         // a pool index and its class name
    ArrayDimensions,    // a class name and a dimension count
    MemberIndex,        // a pool index and its class, member name and signature
    InterfaceMember,    // the same and an argument count
    DynamicCall,        // the same as a member index, and two bytes that must be zero
    ConstantIndex,      // a pool index and its constant
    Branch,             // a signed offset from the opcode
    ArrayType,          // an element type code
    // Kept last: the decoder takes every kind from here on out of line with
    // one comparison (the early wide prefix never gets there, as its own
    // loop takes it first).
    TableSwitch,
    LookupSwitch,
    WidePrefix,         // a prefix that carries the high byte of a local number
    WideOpcode,         // a prefix, the opcode it widens and that opcode's wide operands
};

// One row per operand format: its kind and the operand bytes that follow the
// opcode (for switches, those before their padding: none). An implicit local
// carries its number.
struct FormatInfo {
    OperandKind kind;
    std::uint8_t size;
    std::uint8_t local = 0;
};

using FormatTableRows = std::array<FormatInfo, operandFormatCount>;
extern const FormatTableRows formatTable;

struct OpcodeInfo {
    std::uint8_t opcode;
    int format;
    std::string_view mnemonic;
};

constexpr const FormatInfo& formatOf(const OpcodeInfo& row)
{
    return formatTable[static_cast<std::size_t>(row.format)];
}

using OpcodeTableRows = std::array<OpcodeInfo, 256>;

// One row per opcode byte, indexed by the byte: the early reading's
// instruction set and names.
extern const OpcodeTableRows opcodeTable;
// The same for the current reading.
extern const OpcodeTableRows currentOpcodeTable;
// The opcodes that may follow the current reading's wide prefix, with the
// names and formats of their wide forms.
extern const std::array<OpcodeInfo, 12> currentWideForms;

// True when every row's opcode equals its index.
bool checkOpcodeTable(const OpcodeTableRows& table = opcodeTable);
