#pragma once

#include <array>
#include <cstdint>

// How an instruction's operands are decoded and shown.
enum OperandFormat : int {
    NoOperandsAlt = 0, NoOperands = 1, Immediate8 = 2, Immediate8Alt = 3, Immediate16 = 4,
    Immediate16Alt = 5, Immediate24 = 6, Immediate32 = 7, LocalIndex16 = 8, LocalIndex8 = 9,
    ImplicitLocal0 = 10, ImplicitLocal1 = 11, ImplicitLocal2 = 12, ImplicitLocal3 = 13,
    LocalIncrement = 14, MultiNewArray = 15, WidePrefix = 16, FieldRef = 17, MethodRef = 18,
    ClassRef = 19, ConstantIndex8 = 20, ConstantIndex16 = 21, InterfaceMethodRef = 22,
    Branch32 = 23, Branch16 = 24, ArrayType = 25, TableSwitch = 26, LookupSwitch = 27,
};

struct OpcodeInfo {
    std::uint8_t opcode;
    int format;
    const char* mnemonic;
};

using OpcodeTableRows = std::array<OpcodeInfo, 256>;

// One row per opcode byte, indexed by the byte.
extern const OpcodeTableRows opcodeTable;

// True when every row's opcode equals its index.
bool checkOpcodeTable(const OpcodeTableRows& table = opcodeTable);
