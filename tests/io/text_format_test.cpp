// The hand-written number formatting against the printf formats it stands for.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "io/TextFormat.h"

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
