/*
 * Turns integers into text by taking digits off the low end into a small buffer and appending them
 * in reverse; fixed() leaves doubles to snprintf.
 */
#include "io/TextFormat.h"

#include <cstdio>

namespace text {

void appendHex(std::string& out, std::uint64_t value, int digits)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    char buf[16];
    int n = 0;
    do {
        buf[n++] = hexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // For 0x1F with 4 digits, n is 2 here, so two zeros go before "1F".
    for (int i = n; i < digits; ++i)
        out.push_back('0');
    while (n > 0)
        out.push_back(buf[--n]);
}

void appendUnsigned(std::string& out, std::uint64_t value)
{
    char buf[20];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out.push_back(buf[--n]);
}

void appendSigned(std::string& out, std::int64_t value)
{
    if (value < 0) {
        out.push_back('-');
        // Negated as unsigned, since the lowest int64_t has no positive counterpart and negating
        // it signed would overflow.
        appendUnsigned(out, 0 - static_cast<std::uint64_t>(value));
    } else {
        appendUnsigned(out, static_cast<std::uint64_t>(value));
    }
}

void appendSignedPadded(std::string& out, std::int64_t value, int width)
{
    std::string digits;
    appendSigned(digits, value);
    for (int i = static_cast<int>(digits.size()); i < width; ++i)
        out.push_back(' ');
    out += digits;
}

std::string fixed(double value)
{
    int size = std::snprintf(nullptr, 0, "%f", value);
    std::string s(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    // The first call only measured; the extra one is for the terminator.
    std::snprintf(s.data(), s.size() + 1, "%f", value);
    return s;
}

}  // namespace text
