// The texts of Utf8 entries: decoded from modified UTF-8, escaped onto one
// line of valid UTF-8, and read back to exactly the bytes they came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ModifiedUtf8.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// True when the text is valid UTF-8 holding no line end.
bool isOneLineOfUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        // The lead byte gives the length of the sequence: 0xE2 & 0xF0 is 0xE0, so 3 bytes. A
        // continuation byte such as 0x80 matches no pattern and gives 0, which is refused; that
        // also keeps the loop from standing still.
        const std::size_t size = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        // The length is checked against the end here, before the loop below reads the continuation
        // bytes.
        if (size == 0 || i + size > text.size() || b == '\n' || b == '\r')
            return false;
        for (std::size_t k = 1; k < size; ++k)
            if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += size;
    }
    return true;
}

TEST(ModifiedUtf8, EveryEscapeAndInvalidByteReadsBackToTheSameBytes)
{
    const struct {
        const char* what;
        Bytes bytes;
        std::string shown;
    } cases[] = {
        {"plain", bytesOf("java/lang/Object"), "java/lang/Object"},
        {"the five escapes", bytesOf("a\tb\nc\rd\"e\\f"), "a\\tb\\nc\\rd\\\"e\\\\f"},
        {"control characters", {0x01, 0x1F, 0x7F}, "\\u0001\\u001F\\u007F"},
        {"U+0000 as C0 80", {'a', 0xC0, 0x80, 'b'}, "a\\u0000b"},
        {"C1 controls", {0xC2, 0x80, 0xC2, 0x9F}, "\\u0080\\u009F"},
        {"two- and three-byte characters", {0xC3, 0xA9, 0xE2, 0x82, 0xAC}, "\xC3\xA9\xE2\x82\xAC"},
        {"a surrogate pair as one character", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, "\xF0\x9F\x98\x80"},
        {"a lone high surrogate", {0xED, 0xA0, 0xBD, 'x'}, "\\uD83Dx"},
        {"a lone low surrogate", {0xED, 0xB8, 0x80}, "\\uDE00"},
        {"two high surrogates", {0xED, 0xA0, 0xBD, 0xED, 0xA0, 0xBD}, "\\uD83D\\uD83D"},
        {"a raw zero byte", {'a', 0x00}, "a\\x00"},
        {"four-byte UTF-8, which modified UTF-8 has not", {0xF0, 0x9F, 0x98, 0x80}, "\\xF0\\x9F\\x98\\x80"},
        {"a stray continuation byte", {0x80, 'a'}, "\\x80a"},
        {"an overlong form", {0xC1, 0x81}, "\\xC1\\x81"},
        {"an overlong three-byte form", {0xE0, 0x81, 0x81}, "\\xE0\\x81\\x81"},
        {"a cut-off sequence", {'a', 0xE2, 0x82}, "a\\xE2\\x82"},
        {"bytes never used", {0xFE, 0xFF}, "\\xFE\\xFF"},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = utf8::escaped(c.bytes);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(isOneLineOfUtf8(shown));
        // Plain means ASCII that needs no escape. The test for bytes below 0x80 is needed because
        // C3 A9 is shown unchanged and yet is not plain. Empty input counts as plain.
        EXPECT_EQ(utf8::isPlain(c.bytes), shown == std::string(c.bytes.begin(), c.bytes.end()) &&
                                              shown.find_first_of("\\\"") == std::string::npos &&
                                              std::all_of(c.bytes.begin(), c.bytes.end(), [](std::uint8_t b) { return b < 0x80; }));
        const auto back = utf8::unescaped(shown);
        // Ends the test here if the text was refused, since the next line dereferences the
        // optional.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.bytes);
    }
}

// Every two-byte string reads back, whatever the bytes.
TEST(ModifiedUtf8, AnyBytesReadBack)
{
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            // The fixed 0xBF is a continuation byte, so it can complete a sequence the first two
            // began: E2 82 BF is one three-byte character, and 41 C3 BF a letter and a two-byte
            // one. After 41 42 it stands alone and is invalid.
            const Bytes bytes = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second), 0xBF};
            const std::string shown = utf8::escaped(bytes);
            ASSERT_TRUE(isOneLineOfUtf8(shown)) << first << " " << second;
            // An empty optional equals no value, so a refused text fails here as well.
            ASSERT_EQ(utf8::unescaped(shown), bytes) << first << " " << second;
        }
    }
}

TEST(ModifiedUtf8, TextsThatAreNoEscapedTextAreRefused)
{
    for (const char* text : {"\\", "a\\q", "\\u12", "\\uZZZZ", "\\x4", "\xFF"})
        EXPECT_FALSE(utf8::unescaped(text).has_value()) << text;
}

TEST(ModifiedUtf8, CharValuesAreEscapedAsTexts)
{
    // A single 16-bit unit has no neighbour to pair with, so the surrogate 0xD800 is escaped,
    // while 0xE9 is written as its two UTF-8 bytes C3 A9.
    EXPECT_EQ(utf8::escapedUnit('x'), "x");
    EXPECT_EQ(utf8::escapedUnit('\n'), "\\n");
    EXPECT_EQ(utf8::escapedUnit(0), "\\u0000");
    EXPECT_EQ(utf8::escapedUnit(0xE9), "\xC3\xA9");
    EXPECT_EQ(utf8::escapedUnit(0xD800), "\\uD800");
}
}  // namespace
