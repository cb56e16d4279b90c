// The smallest inputs of the faults the fuzzer found. They matter most in the
// sanitizer build, where a fault that comes back stops the test binary.
#include <gtest/gtest.h>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"

// A Utf8 entry of length 0 holds no bytes at all: finding where its text
// ends must not hand a null pointer to the byte search.
TEST(FuzzFindings, EmptyUtf8EntryListsAsEmptyTextAndComesBack)
{
    ClassBuilder b;
    b.header(3).utf8("").unicode("").classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(0);
    for (bool braced : {true, false}) {
        MemoryRun run = runInMemory(b.bytes(), braced);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.console, "");
        EXPECT_NE(run.listing.find("\"\""), std::string::npos);
        EXPECT_EQ(run.code, bytesAsString(b.bytes()));
    }
}
