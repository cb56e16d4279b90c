/*
 * Runs class files through the program in memory and requires the code it gives back to equal the
 * input byte for byte, with status 0.
 */
#include <gtest/gtest.h>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"

TEST(RoundTrip, BundledSamplesComeBackByteForByteInBothStyles)
{
    for (const char* name : {"Sample.class", "Sample$Counter.class"}) {
        std::vector<std::uint8_t> input = readFileBytes(samplePath(name));
        ASSERT_FALSE(input.empty()) << name;
        for (bool braced : {true, false}) {
            MemoryRun run = runInMemory(input, braced);
            EXPECT_EQ(run.status, 0) << name;
            EXPECT_EQ(run.console, "") << name;
            EXPECT_EQ(run.code, bytesAsString(input)) << name;
            // Either ending passes in either style, as the check does not look at `braced`.
            EXPECT_TRUE(run.listing.ends_with("}\n/* --- END --- */") ||
                        run.listing.ends_with("\n\n/* --- END --- */"))
                << name;
        }
    }
}

TEST(RoundTrip, EmptyClassIsTwentyFourBytes)
{
    ClassBuilder b = emptyClass();
    // Four bytes of magic and ten two-byte fields: 4 + 10 * 2 = 24.
    ASSERT_EQ(b.size(), 24u);
    MemoryRun run = runInMemory(b.bytes(), true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.code, bytesAsString(b.bytes()));
}
