#pragma once

#include <cstdint>
#include <string>

// Hand-written number formatting for the listing's hot paths; each
// appends to a text and matches the printf format named beside it.
namespace text {

// "%0*X": `digits` upper-case hexadecimal digits (more when the value needs them).
void appendHex(std::string& out, std::uint64_t value, int digits);
// "%u" / "%d" of 64-bit values.
void appendUnsigned(std::string& out, std::uint64_t value);
void appendSigned(std::string& out, std::int64_t value);
// "%*ld": right-aligned in `width` characters, wider when needed.
void appendSignedPadded(std::string& out, std::int64_t value, int width);
// "%f" of a double: six decimals, no exponent, never cut short.
std::string fixed(double value);

inline std::string hex(std::uint64_t value, int digits)
{
    std::string s;
    appendHex(s, value, digits);
    return s;
}

}  // namespace text
