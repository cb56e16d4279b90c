// The hand-written number formatting against the printf formats it stands for.
#include <gtest/gtest.h>

#include <cinttypes>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/TextFormat.h"

namespace {

std::string printed(const char* format, std::int64_t value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// Every digit count, both signs, and the ends of the range.
TEST(TextFormat, SignedDecimalsMatchPrintf)
{
    std::vector<std::int64_t> values = {0, 1, -1, 9, 10, 99, 100, 101, -128, 127, 255, 65535, -32768,
                                        std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max(),
                                        std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t power = 1; power <= std::numeric_limits<std::int64_t>::max() / 10; power *= 10)
        values.insert(values.end(), {power - 1, power, power + 1, -(power - 1), -power, -(power + 1)});
    for (std::int64_t value : values) {
        char out[text::maxDecimal];
        const std::size_t size = text::writeSigned(out, value);
        EXPECT_EQ(std::string(out, size), printed("%" PRId64, value));
        std::string appended = "x";
        text::appendSigned(appended, value);
        EXPECT_EQ(appended.substr(1), printed("%" PRId64, value));
        EXPECT_EQ(appended[0], 'x');
    }
}

// Every byte value at every position of runs long and short enough to take
// each of the wide and the byte-wise paths, and the digits of every nibble
// in each place of an eight-digit offset.
TEST(TextFormat, HexMatchesPrintf)
{
    std::vector<std::uint8_t> bytes(256 + 37);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 167 + 13);
    for (std::size_t start : {0, 1, 3}) {
        for (std::size_t count = 0; count + start <= bytes.size(); ++count) {
            std::string expected;
            for (std::size_t i = 0; i < count; ++i)
                expected += printed("%02X", bytes[start + i]);
            std::string out(2 * count + 1, '#');
            char* end = text::writeHexBytes(out.data(), bytes.data() + start, count);
            ASSERT_EQ(end - out.data(), static_cast<std::ptrdiff_t>(2 * count));
            ASSERT_EQ(out, expected + "#") << "start " << start << ", count " << count;
        }
    }
    for (std::uint64_t value : {0x0ull, 0x01234567ull, 0x89ABCDEFull, 0xFEDCBA98ull, 0xFFFFFFFFull, 0x1A2B3C4D5Eull}) {
        char out[9] = {};
        text::writeHex(out, value, 8);
        EXPECT_EQ(std::string(out), printed("%08llX", static_cast<std::int64_t>(value & 0xFFFFFFFF)));
    }
}

}  // namespace

namespace {
// The exact texts of floats and doubles: the shortest that reads back to the
// same bits, whole numbers with ".0", the special values by name and a NaN
// that is not Java's own with its bits.
TEST(TextFormat, ExactFloatsReadBackToTheirBits)
{
    const struct {
        std::uint32_t bits;
        const char* text;
    } floats[] = {
        {0x00000000, "0.0"},          {0x80000000, "-0.0"},       {0x3F800000, "1.0"},
        {0x42C80000, "100.0"},        {0x2EDBE6FF, "1e-10"},      {0x00000001, "1e-45"},
        {0x7F7FC99E, "3.4e+38"},      {0x7F7FFFFF, "3.4028235e+38"},
        {0x40490FDB, "3.1415927"},    {0x3DCCCCCD, "0.1"},
        {0x7F800000, "Infinity"},     {0xFF800000, "-Infinity"},  {0x7FC00000, "NaN"},
        {0x7FC00001, "NaN(0x7FC00001)"}, {0xFFC00000, "NaN(0xFFC00000)"}, {0x7F800001, "NaN(0x7F800001)"},
    };
    for (const auto& f : floats) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(text::exactFloat(f.bits), f.text);
        const float value = std::bit_cast<float>(f.bits);
        if (value == value) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(f.text, nullptr)), f.bits);
        }
    }
    const struct {
        std::uint64_t bits;
        const char* text;
    } doubles[] = {
        {0x0000000000000000, "0.0"},
        {0x8000000000000000, "-0.0"},
        {0x400921FB54442D18, "3.141592653589793"},
        {0x0010000000000000, "2.2250738585072014e-308"},
        {0x0000000000000001, "5e-324"},
        {0x7FEFFFFFFFFFFFFF, "1.7976931348623157e+308"},
        {0x4059000000000000, "100.0"},
        {0xFFF0000000000000, "-Infinity"},
        {0x7FF8000000000000, "NaN"},
        {0x7FF8000000000001, "NaN(0x7FF8000000000001)"},
    };
    for (const auto& d : doubles) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(text::exactDouble(d.bits), d.text);
        const double value = std::bit_cast<double>(d.bits);
        if (value == value) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(d.text, nullptr)), d.bits);
        }
    }
}
}  // namespace
