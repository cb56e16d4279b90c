#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The texts of the current reading: the bytes of a Utf8 entry, decoded from
// modified UTF-8 (JVMS 4.4.7) and written as valid UTF-8 on one line, from
// which the bytes can be read back exactly.
//
//   \t \n \r \" \\   those five characters
//   \uXXXX          U+0000 (C0 80), the other control characters (U+0001 to
//                   U+001F, U+007F to U+009F) and a surrogate that is not
//                   one of a pair: one UTF-16 unit
//   \xNN            a byte that is not part of valid modified UTF-8
//
// A surrogate pair is written as the one character it stands for; every
// other character as itself.
namespace utf8 {

// True when the bytes need no escape and are written as they are: printable
// ASCII without a quote or a backslash. The usual names and descriptors.
bool isPlain(std::span<const std::uint8_t> bytes);

// The bytes written as above, appended to `out`.
void appendEscaped(std::string& out, std::span<const std::uint8_t> bytes);
std::string escaped(std::span<const std::uint8_t> bytes);

// One UTF-16 unit (a char of Java) written as above.
std::string escapedUnit(std::uint16_t unit);

// The bytes a text written as above stands for; none when it holds an
// escape that is not one of the above, or a backslash at its end.
std::optional<std::vector<std::uint8_t>> unescaped(std::string_view text);
// The same, appended to `out`: npos when the whole text was read, else
// where it goes wrong (an escape's backslash, or a byte that begins no
// character), `out` as it may have grown.
std::size_t appendUnescaped(std::vector<std::uint8_t>& out, std::string_view text);

}  // namespace utf8
