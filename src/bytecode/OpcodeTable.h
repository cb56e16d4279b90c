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
// By OperandFormat.
inline constexpr FormatTableRows formatTable = {{
    {OperandKind::None, 0},             // NoOperandsAlt
    {OperandKind::None, 0},             // NoOperands
    {OperandKind::Immediate, 1},        // Immediate8
    {OperandKind::Immediate, 1},        // Immediate8Alt
    {OperandKind::Immediate, 2},        // Immediate16
    {OperandKind::Immediate, 2},        // Immediate16Alt
    {OperandKind::Immediate, 3},        // Immediate24
    {OperandKind::Immediate, 4},        // Immediate32
    {OperandKind::LocalIndex, 2},       // LocalIndex16
    {OperandKind::LocalIndex, 1},       // LocalIndex8
    {OperandKind::ImplicitLocal, 0, 0}, // ImplicitLocal0
    {OperandKind::ImplicitLocal, 0, 1}, // ImplicitLocal1
    {OperandKind::ImplicitLocal, 0, 2}, // ImplicitLocal2
    {OperandKind::ImplicitLocal, 0, 3}, // ImplicitLocal3
    {OperandKind::LocalIncrement, 2},   // LocalIncrement
    {OperandKind::ArrayDimensions, 3},  // MultiNewArray
    {OperandKind::WidePrefix, 0},       // WidePrefix
    {OperandKind::MemberIndex, 2},      // FieldRef
    {OperandKind::MemberIndex, 2},      // MethodRef
    {OperandKind::ClassIndex, 2},       // ClassRef
    {OperandKind::ConstantIndex, 1},    // ConstantIndex8
    {OperandKind::ConstantIndex, 2},    // ConstantIndex16
    {OperandKind::InterfaceMember, 4},  // InterfaceMethodRef
    {OperandKind::Branch, 4},           // Branch32
    {OperandKind::Branch, 2},           // Branch16
    {OperandKind::ArrayType, 1},        // ArrayType
    {OperandKind::TableSwitch, 0},      // TableSwitch
    {OperandKind::LookupSwitch, 0},     // LookupSwitch
    {OperandKind::DynamicCall, 4},      // InvokeDynamicRef
    {OperandKind::WideOpcode, 0},       // WideOpcode
    {OperandKind::LocalIncrement, 4},   // WideLocalIncrement
}};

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

// The opcode tables themselves, by the opcode byte: bytecode/OpcodeRows.h.

// The current reading's wide prefix, which its wide forms start with.
inline constexpr std::uint8_t wideOpcode = 0xC4;

// The mnemonic of every opcode that names no instruction.
inline constexpr std::string_view unnamedOpcode = "---";

// newarray's element types by name, from the first code on; another code is
// shown after `unknownArrayType`, in brackets.
inline constexpr std::uint8_t firstArrayType = 4;
inline constexpr std::string_view arrayTypeNames[] = {"boolean", "char", "float", "double",
                                                      "byte",    "short", "int",  "long"};
inline constexpr std::string_view unknownArrayType = "- unknown type- [";
