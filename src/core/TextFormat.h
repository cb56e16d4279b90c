#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Hand-written number formatting for the listing's hot paths; each matches
// the printf format named beside it.
namespace text {

// The two upper-case hexadecimal digits of every byte value, "00" to "FF".
inline constexpr std::array<char, 512> hexPairs = [] {
    const char digits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (std::size_t i = 0; i < 256; ++i) {
        pairs[2 * i] = digits[i >> 4];
        pairs[2 * i + 1] = digits[i & 0xF];
    }
    return pairs;
}();
inline const char* hexPair(std::uint8_t byte) { return hexPairs.data() + 2 * byte; }

// The eight hexadecimal digits of four bytes, as the bytes of a word in the
// order they are written; `fourBytes` holds the bytes as they lie in memory
// (a little-endian machine only). Each nibble is spread to a byte of its own,
// then all eight are made digits at once.
inline std::uint64_t hexDigitsOfFour(std::uint32_t fourBytes)
{
    std::uint64_t v = fourBytes;
    v = (v | v << 16) & 0x0000FFFF0000FFFFull;
    v = (v | v << 8) & 0x00FF00FF00FF00FFull;
    const std::uint64_t nibbles = (v >> 4 & 0x000F000F000F000Full) | (v & 0x000F000F000F000Full) << 8;
    const std::uint64_t letters = (nibbles + 0x0606060606060606ull) >> 4 & 0x0101010101010101ull;
    return nibbles + 0x3030303030303030ull + letters * 7;
}

// Exactly `digits` upper-case hexadecimal digits of the low bits of `value`.
inline void writeHex(char* out, std::uint64_t value, int digits)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (digits == 8) {
            const std::uint64_t word = hexDigitsOfFour(__builtin_bswap32(static_cast<std::uint32_t>(value)));
            std::memcpy(out, &word, 8);
            return;
        }
    }
    for (int i = digits - 2; i >= 0; i -= 2, value >>= 8) {
        const char* pair = hexPair(static_cast<std::uint8_t>(value));
        out[i] = pair[0];
        out[i + 1] = pair[1];
    }
    if (digits % 2)
        out[0] = hexPairs[2 * (value & 0xF) + 1];
}
// "%d" of a 64-bit value into `out`, which has room for maxDecimal
// characters; returns the number written.
constexpr std::size_t maxDecimal = 20;
std::size_t writeSigned(char* out, std::int64_t value);

// Copies the text to `out` and returns its end. Short texts, the usual
// labels and names, move as two overlapping words within the text.
inline char* copyText(char* out, std::string_view text)
{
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

// "0x" and at least four upper-case hexadecimal digits, into `out`, which has
// room for ten characters; returns their end.
inline char* writeIndex(char* out, std::uint32_t value)
{
    out[0] = '0';
    out[1] = 'x';
    if (value <= 0xFFFF) {   // pool and local indices: always four digits
        std::memcpy(out + 2, hexPair(static_cast<std::uint8_t>(value >> 8)), 2);
        std::memcpy(out + 4, hexPair(static_cast<std::uint8_t>(value)), 2);
        return out + 6;
    }
    const int needed = (32 - std::countl_zero(value) + 3) / 4;
    writeHex(out + 2, value, needed);
    return out + 2 + needed;
}
// The bytes as two hexadecimal digits each, with no separator, into `out`,
// which has room for them; returns their end.
char* writeHexBytes(char* out, const std::uint8_t* bytes, std::size_t count);
// "%d" of a 64-bit value.
void appendSigned(std::string& out, std::int64_t value);
// "%x": lower-case hexadecimal digits, as the console's diagnostics show offsets.
std::string lowerHex(std::uint64_t value);
// "%0*X": upper-case hexadecimal digits, at least `digits` of them.
std::string upperHex(std::uint64_t value, std::size_t digits);
// "<decimal> (0x<hex>)", the hexadecimal in lower case and at least `digits`
// digits long: how the current reading's messages show numbers.
std::string decimalAndHex(std::uint64_t value, std::size_t digits);
// "%f" of a double: six decimals, no exponent, never cut short.
std::string fixed(double value);
// The shortest text that reads back to the same float or double, with ".0"
// after a whole number ("1.0", "-0.0"); "NaN", "Infinity", "-Infinity"; a NaN
// other than the one Java writes shown with all its bits: "NaN(0x7FC00001)".
std::string exactFloat(std::uint32_t bits);
std::string exactDouble(std::uint64_t bits);

}  // namespace text
