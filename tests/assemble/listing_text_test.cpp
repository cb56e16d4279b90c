#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "assemble/ListingLines.h"
#include "assemble/ListingText.h"
#include "support/TrickledText.h"

using namespace assemble;

namespace {
// Every line of every part, "number:text", the parts after "NAME>".
std::vector<std::string> allLines(ListingLines& lines)
{
    std::vector<std::string> seen;
    for (;;) {
        while (const TextLine* line = lines.peekLine()) {
            EXPECT_EQ(line, lines.peekLine());
            const TextLine taken = lines.takeLine();
            seen.push_back(std::to_string(taken.number) + ":" + std::string(taken.text));
        }
        const std::optional<std::string> heading = lines.nextPart();
        if (!heading)
            return seen;
        seen.push_back(*heading + ">");
    }
}
}  // namespace

TEST(ListingLines, AreNumberedFromOneWithTheirEndsLeftOutAndPartedByHeadings)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string longLine(600'000, 'x');
    const Case cases[] = {
        {"a\n\nb\r\nc", {"1:a", "2:", "3:b\r", "4:c"}},
        {"a\n", {"1:a"}},
        {"", {}},
        {"==> A.class <==\n  magic\n==> B <==\n==> C <==\nend\n", {"A.class>", "2:  magic", "B>", "C>", "5:end"}},
        {"==> <==\n==>  <==\n", {"1:==> <==", ">"}},
        {longLine + "\nshort\n" + longLine, {"1:" + longLine, "2:short", "3:" + longLine}},
    };
    for (const Case& c : cases) {
        ListingLines whole(c.text);
        EXPECT_EQ(allLines(whole), c.lines) << c.text.substr(0, 40);
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
            TrickledText trickled(c.text, step);
            ListingLines read(trickled);
            EXPECT_EQ(allLines(read), c.lines) << step << " " << c.text.substr(0, 40);
        }
    }
}

// Each line's indent, its blanks before any other character (all of it for
// a blank line), whatever its length and wherever a read of the text ends.
TEST(ListingLines, TellEachLineItsIndent)
{
    struct Case {
        std::string line;
        std::uint32_t indent;
    };
    const std::string spaces(40, ' ');
    const Case cases[] = {
        {"x", 0},
        {"    magic 0xCAFEBABE", 4},
        {spaces.substr(0, 15) + "x", 15},
        {spaces.substr(0, 16) + "x", 16},
        {spaces.substr(0, 26) + "aload_0             // this", 26},
        {spaces.substr(0, 17) + "\t\r  x  ", 21},
        {spaces.substr(0, 14) + "\t\t" + spaces, 56},
        {spaces, 40},
        {"  \r", 3},
        {"", 0},
    };
    std::string text;
    for (const Case& c : cases)
        text += c.line + "\n";
    const std::string unended = spaces.substr(0, 20) + "end";
    text += unended;
    for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{16}}) {
        std::optional<TrickledText> trickled;
        std::optional<ListingLines> lines;
        if (step == 0) {
            lines.emplace(text);
        } else {
            trickled.emplace(text, step);
            lines.emplace(*trickled);
        }
        for (const Case& c : cases) {
            ASSERT_NE(lines->peekLine(), nullptr);
            const TextLine line = lines->takeLine();
            EXPECT_EQ(line.text, c.line) << step;
            EXPECT_EQ(line.indent, c.indent) << step << " " << c.line;
        }
        ASSERT_NE(lines->peekLine(), nullptr);
        const TextLine last = lines->takeLine();
        EXPECT_EQ(last.text, unended) << step;
        EXPECT_EQ(last.indent, 20u) << step;
        EXPECT_EQ(lines->peekLine(), nullptr);
    }
}

// The line taken last stays as it was while the next one is looked at, the
// text read a little at a time.
TEST(ListingLines, KeepTheLineTakenLastWhileTheNextIsRead)
{
    std::string text;
    for (int i = 0; i < 50'000; ++i)
        text += "line " + std::to_string(i) + (i % 7 == 0 ? std::string(300, ' ') : "") + "\n";
    TrickledText trickled(text, 4093);
    ListingLines lines(trickled);
    ASSERT_NE(lines.peekLine(), nullptr);
    TextLine before = lines.takeLine();
    for (int i = 1; lines.peekLine(); ++i) {
        const TextLine line = lines.takeLine();
        ASSERT_EQ(before.text.substr(0, 5), "line ");
        ASSERT_EQ(std::to_string(i - 1), before.text.substr(5, before.text.find(' ', 5) - 5));
        before = line;
    }
}

TEST(ListingLines, ValueLinesPassOverCommentsAndBraces)
{
    ListingLines lines("  // a comment\n\n   { },\n    magic  0xCAFEBABE\n}\n");
    ASSERT_NE(lines.peek(), nullptr);
    EXPECT_EQ(lines.next("magic").number, 4u);
    EXPECT_EQ(lines.lastValueNumber(), 4u);
    EXPECT_TRUE(lines.atEnd());
    try {
        lines.next("minor_version");
        FAIL();
    } catch (const TextFault& fault) {
        EXPECT_EQ(fault.line, 5u);
        EXPECT_EQ(fault.what, "the listing ends where minor_version was expected");
    }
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
