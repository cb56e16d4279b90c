#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ParsedClass.h"

namespace {
// The pool section of a class's listing: from its count line up to the
// separator that follows it.
std::string poolSection(const std::vector<std::uint8_t>& bytes, bool braced)
{
    MemoryRun run = runInMemory(bytes, braced);
    EXPECT_EQ(run.status, 0);
    const std::string head = braced ? "    constant_pool [" : "    constant_pool_size";
    std::size_t from = run.listing.find(head);
    std::size_t to = run.listing.find("//////", from);
    if (from == std::string::npos || to == std::string::npos)
        return run.listing;
    return run.listing.substr(from, to - from);
}
}

TEST(PoolListing, PoolOfSlotZeroOnlyHasAnEmptyBody)
{
    for (std::uint16_t count : {0, 1}) {
        ClassBuilder b;
        b.header(count);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        const std::string size = std::to_string(count);
        EXPECT_EQ(poolSection(bytes, true), "    constant_pool [" + size + "] = \n      {\n      }\n\n");
        EXPECT_EQ(poolSection(bytes, false), "    constant_pool_size    " + size + "\n\n\n");
    }
}

// A long before the last entry is followed by an empty line; an empty Utf8
// is two quotes; a long of 1 has fifteen zeros before its digit.
TEST(PoolListing, LongBeforeTheLastEntryAndAnEmptyUtf8)
{
    ClassBuilder b;
    b.header(4).longValue(0, 1).utf8("");
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    EXPECT_EQ(poolSection(bytes, true),
              "    constant_pool [4] = \n"
              "      {\n"
              "        // index: 0x0001\n"
              "        {long             0x0000000000000001},\n"
              "\n"
              "        // index: 0x0003\n"
              "        {utf8             \"\"},\n"
              "      }\n"
              "\n");
    EXPECT_EQ(poolSection(bytes, false),
              "    constant_pool_size    4\n"
              "    [0x0001]  long        0x0000000000000001\n"
              "    [0x0003]  utf8        \"\"\n"
              "\n"
              "\n");
}

// The pool section shows indexes as they are: nothing there is looked up.
TEST(PoolListing, WrongIndexesAreListedPlainly)
{
    ClassBuilder b;
    b.header(3).integer(1).nameAndType(0, 0xFFFF);
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    EXPECT_EQ(poolSection(bytes, false),
              "    constant_pool_size    3\n"
              "    [0x0001]  integer     1\n"
              "    [0x0002]  nameandtype 0x0000 /* name */\n"
              "                          0xFFFF /* signature */\n"
              "\n"
              "\n");
    EXPECT_EQ(runInMemory(bytes, true).console, "");
}
