#include <gtest/gtest.h>

#include "assemble/ListingText.h"

using namespace assemble;

TEST(ListingText, LinesAreNumberedFromOneWithTheirEndsLeftOut)
{
    const std::vector<TextLine> lines = splitLines("a\n\nb\r\nc");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "a");
    EXPECT_EQ(lines[1].text, "");
    EXPECT_EQ(lines[2].text, "b\r");
    EXPECT_EQ(lines[3].text, "c");
    EXPECT_EQ(lines[3].number, 4u);
    EXPECT_EQ(splitLines("a\n").size(), 1u);
    EXPECT_TRUE(splitLines("").empty());
}

TEST(ListingText, NumbersAreHexWithTheirPrefixOrDecimal)
{
    struct Case {
        std::string_view token;
        bool parsed;
        std::int64_t value;
    };
    const Case cases[] = {
        {"0x0001", true, 1},          {"0xCAFEBABE", true, 0xCAFEBABE}, {"61", true, 61},
        {"-128", true, -128},         {"0x", false, 0},                 {"", false, 0},
        {"-0x1", false, 0},           {"12a", false, 0},                {"0x1g", false, 0},
        {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},        {"0x10000000000000000", false, 0},
    };
    for (const Case& c : cases) {
        std::int64_t value = 0;
        EXPECT_EQ(parseNumber(c.token, value), c.parsed) << c.token;
        if (c.parsed) {
            EXPECT_EQ(value, c.value) << c.token;
        }
    }
}

TEST(ListingText, AFaultIsToldAtItsLineAndColumnFromOne)
{
    const TextLine line{"    name  value", 7};
    try {
        faultAt(line, 10, "a value that does not fit");
        FAIL();
    } catch (const TextFault& fault) {
        EXPECT_EQ(fault.line, 7u);
        EXPECT_EQ(fault.column, 11u);
        EXPECT_EQ(fault.what, "a value that does not fit");
    }
}
