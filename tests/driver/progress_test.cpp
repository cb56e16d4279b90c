// The progress line: nothing in the first second, then a few redraws a
// second, and taken away before messages and at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run/Progress.h"

namespace {
using namespace std::chrono_literals;

// Reading up to EOF leaves the position at the end, so the next draw appends and each call returns
// all that was drawn so far.
std::string contents(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}
}  // namespace

TEST(Progress, DrawsAfterASecondAtMostFourTimesASecondAndClears)
{
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    auto now = std::chrono::steady_clock::time_point{};
    {
        // The clock reads `now` by reference, so the test moves time by hand.
        Progress progress(terminal, 10, [&] { return now; });
        now += 900ms;
        progress.advance(false);
        EXPECT_EQ(contents(terminal), "");
        now += 100ms;
        // Exactly one second in, the first line is due: 2 classes in 1.0 s, with `true` counted as
        // a failure.
        progress.advance(true);
        const std::string first = "\r\033[Ktumbex-list: 2 of 10 classes, 2 classes/s, 1 failed";
        EXPECT_EQ(contents(terminal), first);
        now += 100ms;
        progress.advance(false);
        EXPECT_EQ(contents(terminal), first);
        now += 150ms;
        // 250 ms after the last draw a redraw is due. The advance at 1.1 s drew nothing but was
        // counted, so 4 classes in 1.25 s make 3.2, shown as 3.
        progress.advance(false);
        EXPECT_EQ(contents(terminal), first + "\r\033[Ktumbex-list: 4 of 10 classes, 3 classes/s, 1 failed");
    }
    // The end of the scope destroyed the Progress, which cleared its line.
    EXPECT_TRUE(contents(terminal).ends_with("failed\r\033[K"));
    std::fclose(terminal);
}

TEST(Progress, WithoutATerminalNothingIsShown)
{
    auto now = std::chrono::steady_clock::time_point{};
    Progress progress(nullptr, 3, [&] { return now; });
    now += 5s;
    progress.advance(false);
    progress.clear();
    EXPECT_EQ(Progress::line(26588, 26588, 2.0, 0), "26588 of 26588 classes, 13294 classes/s, 0 failed");
}
