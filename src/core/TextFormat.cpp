/*
 * Writes integers, raw bytes and floating-point values as text. The two writers that take a bare
 * pointer leave the room to the caller and add no terminator, one returning a length and the other
 * the end; the rest return or extend a std::string. Nothing mutable is shared, so calls may come
 * in any order. Floating-point values arrive as a double, for six decimals, or as raw bits, for a
 * shortest text that keeps the payload of a NaN visible.
 */
#include "core/TextFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace text {

std::size_t writeSigned(char* out, std::int64_t value)
{
    // The digits are counted first, so that they are written in place, two at a time.
    static constexpr std::array<char, 200> pairs = [] {
        std::array<char, 200> table{};
        for (std::size_t i = 0; i < 100; ++i) {
            table[2 * i] = static_cast<char>('0' + i / 10);
            table[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return table;
    }();
    std::size_t size = 0;
    std::uint64_t rest = static_cast<std::uint64_t>(value);
    if (value < 0) {
        out[size++] = '-';
        // Negated as unsigned, since the lowest value has no positive counterpart in 64 signed
        // bits: its 2^63 maps to itself here, the right magnitude.
        rest = 0 - rest;
    }
    std::size_t digits = 1;
    // At 19 digits `bound` is 10^19, which still fits; the next step would wrap, so the count is
    // tested too. A magnitude is at most 2^63, 19 digits, which with the sign fills maxDecimal.
    for (std::uint64_t bound = 10; digits < 20 && rest >= bound; bound *= 10)
        ++digits;
    size += digits;
    char* end = out + size;
    // For -1234 `size` is 5: "34" goes to out + 3, and the 12 that is left goes to out + 1 below.
    while (rest >= 100) {
        end -= 2;
        std::memcpy(end, pairs.data() + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (rest >= 10) {
        end -= 2;
        std::memcpy(end, pairs.data() + 2 * rest, 2);
    } else {
        *--end = static_cast<char>('0' + rest);
    }
    return size;
}

// The loops share `i` and `out`, each going on where the one before stopped: where all three are
// built, 23 bytes go as 16, 4 and 3.
char* writeHexBytes(char* out, const std::uint8_t* bytes, std::size_t count)
{
    std::size_t i = 0;
#if defined(__GNUC__)
    // Sixteen bytes at a time in vector registers: the high and the low
    // nibbles made digits side by side, then interleaved in writing order.
    // The nibbles are compared as signed bytes, which they fit, as SSE2 has
    // no unsigned byte comparison.
    using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
    using SignedBytes16 = std::int8_t __attribute__((vector_size(16)));
    for (; i + 16 <= count; i += 16, out += 32) {
        Bytes16 v;
        std::memcpy(&v, bytes + i, 16);
        Bytes16 high = (v >> 4) & 0x0F;
        Bytes16 low = v & 0x0F;
        // A true comparison sets every bit of its lane, of which the mask keeps 7, the number of
        // characters between '9' and 'A': 11 gives 48 + 11 + 7 = 66, 'B'.
        high += '0' + (reinterpret_cast<Bytes16>(reinterpret_cast<SignedBytes16>(high) > 9) & 7);
        low += '0' + (reinterpret_cast<Bytes16>(reinterpret_cast<SignedBytes16>(low) > 9) & 7);
        const Bytes16 first = __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const Bytes16 second =
            __builtin_shufflevector(high, low, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        std::memcpy(out, &first, 16);
        std::memcpy(out + 16, &second, 16);
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= count; i += 4, out += 8) {
            std::uint32_t four;
            std::memcpy(&four, bytes + i, 4);
            const std::uint64_t digits = hexDigitsOfFour(four);
            std::memcpy(out, &digits, 8);
        }
    }
    for (; i < count; ++i, out += 2)
        std::memcpy(out, hexPair(bytes[i]), 2);
    return out;
}

void appendSigned(std::string& out, std::int64_t value)
{
    char buf[maxDecimal];
    out.append(buf, writeSigned(buf, value));
}

std::string lowerHex(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    char buf[16];
    char* first = buf + sizeof buf;
    // Runs once even for zero, which gives "0"; the 16 nibbles of a full value just fill the
    // buffer.
    do {
        *--first = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return std::string(first, buf + sizeof buf);
}

std::string upperHex(std::uint64_t value, std::size_t digits)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), hexDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    // Pads but never cuts: 0x1A2B with `digits` 2 stays "1A2B", 10 with 4 becomes "000A".
    if (text.size() < digits)
        text.insert(0, digits - text.size(), '0');
    return text;
}

std::string decimalAndHex(std::uint64_t value, std::size_t digits)
{
    std::string hex = lowerHex(value);
    if (hex.size() < digits)
        hex.insert(0, digits - hex.size(), '0');
    return std::to_string(value) + " (0x" + hex + ")";
}

std::string fixed(double value)
{
    // Six decimals in fixed notation are exactly what "%f" writes, infinities
    // and not-a-number included; the largest double needs 316 characters.
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (result.ec == std::errc())
        return std::string(buf, result.ptr);
    // Measured first, then printed; the terminator falls on the string's own.
    int size = std::snprintf(nullptr, 0, "%f", value);
    std::string s(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(s.data(), s.size() + 1, "%f", value);
    return s;
}

namespace {
template <class Real, class Bits>
std::string exactText(Bits bits, Bits canonicalNaN)
{
    const Real value = std::bit_cast<Real>(bits);
    // Only a NaN differs from itself. It and the infinities are dealt with before std::to_chars,
    // which would spell them its own way.
    if (value != value) {
        if (bits == canonicalNaN)
            return "NaN";
        char digits[17];
        writeHex(digits, bits, 2 * sizeof(Bits));
        return "NaN(0x" + std::string(digits, 2 * sizeof(Bits)) + ")";
    }
    if (value == std::numeric_limits<Real>::infinity())
        return "Infinity";
    if (value == -std::numeric_limits<Real>::infinity())
        return "-Infinity";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, result.ptr);
    // Only a sign and digits means a whole number without an exponent: "1" becomes "1.0", while
    // "1e+20" is left as it is.
    if (text.find_first_not_of("-0123456789") == std::string::npos)
        text += ".0";
    return text;
}
}  // namespace

std::string exactFloat(std::uint32_t bits)
{
    return exactText<float>(bits, std::uint32_t{0x7FC00000});
}

std::string exactDouble(std::uint64_t bits)
{
    return exactText<double>(bits, std::uint64_t{0x7FF8000000000000});
}

}  // namespace text
