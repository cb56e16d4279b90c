// A file written through a stream that reserves room ahead of its writes
// holds exactly what was written, and no room past its end once closed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "io/OutputStream.h"
#include "support/Files.h"

namespace {

std::string pattern(std::size_t size, char first)
{
    std::string bytes(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(first + i % 61);
    return bytes;
}

TEST(OutputStreamReserving, FileHoldsWhatWasWrittenAndNoRoomPastItsEnd)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tumbex-reserve-XXXXXX";
    std::string made = folder.string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    // Small, around the first reservation, and past several steps; written
    // through the buffer and as held runs.
    for (const std::size_t size : {std::size_t{100}, std::size_t{1} << 20, (std::size_t{9} << 20) + 7}) {
        const std::string path = made + "/out";
        std::string expected;
        {
            OutputStream out(std::fopen(path.c_str(), "w"), true);
            out.reserveAhead();
            const std::string run = pattern(300000, 'A');
            while (expected.size() < size) {
                const std::size_t step = std::min(size - expected.size(), std::size_t{70001});
                out.write(pattern(step, 'a'));
                expected += pattern(step, 'a');
                const std::size_t held = std::min(size - expected.size(), run.size());
                out.writeHeld(run.data(), held);
                expected.append(run, 0, held);
            }
            ASSERT_TRUE(out.close());
        }
        EXPECT_TRUE(bytesAsString(readFileBytes(path)) == expected) << size;
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(static_cast<std::size_t>(st.st_size), size);
        // Blocks of 4 KiB at most, where a reservation left would be megabytes.
        EXPECT_LE(static_cast<std::size_t>(st.st_blocks) * 512, size + 65536) << size;
    }
    std::filesystem::remove_all(made);
}

}  // namespace

namespace {

// Writes held runs from buffers of their own, each poisoned as soon as the
// stream says it is out: a run said to be out before it was written would
// reach the file poisoned.
TEST(OutputStreamInBackground, RunsAreOutBeforeTheyAreGivenBack)
{
    std::string made = (std::filesystem::temp_directory_path() / "tumbex-background-XXXXXX").string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    const std::string path = made + "/out";
    std::vector<std::string> runs;
    for (int i = 0; i < 400; ++i)
        runs.push_back(pattern(static_cast<std::size_t>(1 + i * 97 % 40000), static_cast<char>('A' + i % 20)));
    std::string expected;
    std::uint64_t out = 0;
    {
        OutputStream stream(std::fopen(path.c_str(), "w"), true);
        stream.onHeldWritten([&](std::uint64_t runsOut) {
            EXPECT_GE(runsOut, out);
            for (; out < runsOut; ++out)
                runs[out].assign(runs[out].size(), '#');
        });
        stream.writeInBackground(true);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            std::string between = "\n";
            between += std::to_string(i);
            between += '\n';
            stream.write(between);
            expected += between + runs[i];
            stream.writeHeld(runs[i].data(), runs[i].size());
            // Now and then as before a fork: the writes end, and the thread.
            if (i % 150 == 149)
                stream.pauseBackground();
            if (i % 3 == 0)
                stream.writeSoon();
        }
        ASSERT_TRUE(stream.flush());
        EXPECT_EQ(out, runs.size());
        stream.writeInBackground(false);
        ASSERT_TRUE(stream.close());
    }
    EXPECT_TRUE(bytesAsString(readFileBytes(path)) == expected);
    std::filesystem::remove_all(made);
}

TEST(OutputStreamInBackground, AFailedWriteIsToldWithItsError)
{
    OutputStream stream(std::fopen("/dev/full", "w"), true);
    stream.writeInBackground(true);
    const std::string run = pattern(3 << 20, 'a');
    stream.writeHeld(run.data(), run.size());
    stream.write("more");
    EXPECT_FALSE(stream.close());
    EXPECT_TRUE(stream.failed());
    EXPECT_EQ(stream.error(), ENOSPC);
}

}  // namespace
