#pragma once

// Pieces of instruction lines shared by the in-place and the general
// listing paths: operand decoding, mnemonics, and text written straight
// into a claimed line.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bytecode/OpcodeTable.h"
#include "io/TextFormat.h"

namespace listing {

// Big-endian operand values.
inline std::int32_t signed32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                     static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
}

inline std::uint16_t unsigned16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// Operand bytes of the formats whose size is fixed.
inline std::uint32_t operandSize(int format)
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

inline const char* arrayTypeName(std::uint8_t code)
{
    static const char* const names[] = {"boolean", "char", "float", "double", "byte", "short", "int", "long"};
    return code >= 4 && code <= 11 ? names[code - 4] : nullptr;
}

// The mnemonics as views, so that no line measures its label again.
inline const std::array<std::string_view, 256>& mnemonics()
{
    static const std::array<std::string_view, 256> views = [] {
        std::array<std::string_view, 256> v;
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = opcodeTable[i].mnemonic;
        return v;
    }();
    return views;
}

inline std::int64_t padding(std::int64_t column, int target)
{
    return column < target ? target - column : 1;
}

// Room for this many spaces more than the line needs lets short runs of
// padding be stored as one fixed block.
inline constexpr std::size_t padSlack = 64;

inline char* spaces(char* out, std::int64_t count)
{
    if (count <= static_cast<std::int64_t>(padSlack))
        std::memset(out, ' ', padSlack);
    else
        std::memset(out, ' ', static_cast<std::size_t>(count));
    return out + count;
}

inline char* copy(char* out, std::string_view text)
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

// Room a self-contained line needs beyond its indent: offset, hex text,
// label, operand text and the padding between them, with slack for the
// fixed-size moves.
inline constexpr std::size_t plainLineRoom = 256;

// The hex digits of the few bytes of one instruction, inline; long runs
// take text::writeHexBytes.
inline char* putHexBytes(char* out, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, out += 2)
        std::memcpy(out, text::hexPair(bytes[i]), 2);
    return out;
}

// "0x" and at least four hexadecimal digits, as appendIndex writes them.
inline char* putIndex(char* out, std::uint32_t value)
{
    if (value <= 0xFFFF) {   // pool and local indices: always four digits
        std::memcpy(out, "0x", 2);
        std::memcpy(out + 2, text::hexPair(static_cast<std::uint8_t>(value >> 8)), 2);
        std::memcpy(out + 4, text::hexPair(static_cast<std::uint8_t>(value)), 2);
        return out + 6;
    }
    const int needed = value == 0 ? 1 : (32 - std::countl_zero(value) + 3) / 4;
    const int digits = needed > 4 ? needed : 4;
    out[0] = '0';
    out[1] = 'x';
    text::writeHex(out + 2, value, digits);
    return out + 2 + digits;
}

inline char* putBranch(char* out, std::uint32_t pc, std::int64_t offset, bool braced)
{
    if (!braced)
        return putIndex(out, static_cast<std::uint32_t>(pc + static_cast<std::uint64_t>(offset)));
    std::memcpy(out, offset >= 1 ? "$ + " : "$ - ", 4);
    out += 4;
    return out + text::writeSigned(out, offset >= 1 ? offset - 1 : 1 - offset);
}

}  // namespace listing
