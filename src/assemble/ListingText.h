#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A listing read back: its lines, each with its number, and the faults
// found in them, told by line and column.
namespace assemble {

// A line of a listing, without its line end, and its number from 1.
struct TextLine {
    std::string_view text;
    std::uint32_t number;
    // Where its first character other than a blank stands, its size for a
    // blank line. ListingLines finds it, once a line, and the readers of its
    // lines rely on it.
    std::uint32_t indent = 0;
};

// What is wrong in a listing, and where: line and column from 1 (column 0:
// the line as a whole, or the listing's end).
struct TextFault {
    std::uint32_t line;
    std::uint32_t column;
    std::string what;
};

// Whether a line of ListingLines holds nothing but blanks.
inline bool isBlankLine(const TextLine& line)
{
    return line.indent == line.text.size();
}

// Where a fault stands, "LINE:COLUMN", or "LINE" for a line as a whole.
std::string placeOf(const TextFault& fault);

// Throws the fault at `column` (from 0) of `line`.
[[noreturn]] void faultAt(const TextLine& line, std::size_t column, std::string what);

// The value of a number of the listing: "0x" and hexadecimal digits, or
// decimal digits with an optional "-"; false when `token` is neither or the
// value does not fit 64 bits.
bool parseNumber(std::string_view token, std::int64_t& value);

}  // namespace assemble
