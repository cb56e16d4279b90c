// --check's assembling of one listing as it is made: where it stands when
// it is handed over whole, held and assembled at its end while it is small,
// on a thread of its own once it is large.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/list/CheckTally.h"
#include "commands/list/ListingAssembly.h"
#include "io/OutputStream.h"
#include "run/Phases.h"
#include "support/ClassBuilder.h"

using listing::ListingAssembly;

namespace {
// Fields each with a ConstantValue attribute: a listing of about 200 bytes
// a field, over the size held whole once there are many.
std::vector<std::uint8_t> classOfFields(std::uint16_t fields)
{
    ClassBuilder b;
    b.header(7).utf8("C").utf8("f").utf8("I").classRef(1).utf8("ConstantValue").integer(7);
    b.classInfo(0x0021, 4, 0).u2(0).u2(fields);
    for (std::uint32_t f = 0; f < fields; ++f)
        b.member(0x0019, 2, 3, 1).u2(5).u4(2).u2(6);
    b.u2(0).u2(0);
    return b.bytes();
}

// What the assembly of `listing`, fed in runs of `run` bytes, tells; with
// `run` 0, handed over whole and then fed again in one run, as --check's
// stream delivers it.
std::string assembled(const std::string& listing, const std::vector<std::uint8_t>& expected, std::size_t run)
{
    ListingAssembly assembly(expected);
    EXPECT_TRUE(assembly.fedNothing());
    if (run == 0) {
        assembly.assembleWhole(listing);
        run = listing.size();
    }
    for (std::size_t at = 0; at < listing.size(); at += run)
        assembly.feed(listing.data() + at, std::min(run, listing.size() - at));
    return assembly.finish();
}
}  // namespace

TEST(ListingAssembly, TellsWhetherTheListingGivesBackTheClassHeldOrStreamed)
{
    const std::vector<std::uint8_t> small = classOfFields(3), large = classOfFields(40000);
    for (const bool braced : {true, false}) {
        SCOPED_TRACE(braced);
        const std::string smallListing = runInMemory(small, braced, Reading::Current).listing;
        const std::string largeListing = runInMemory(large, braced, Reading::Current).listing;
        ASSERT_GT(largeListing.size(), std::size_t{8} << 20);
        std::vector<std::uint8_t> otherLarge = large;
        otherLarge.back() = 1;
        // A value that no longer fits its field, far into the large listing.
        std::string badLarge = largeListing;
        const std::size_t value = badLarge.rfind("0x0005");
        badLarge.replace(value, 6, "0x10005");
        const std::uint32_t badLine =
            static_cast<std::uint32_t>(std::count(badLarge.begin(), badLarge.begin() + value, '\n') + 1);
        for (const std::size_t run : {std::size_t{0}, std::size_t{7}, std::size_t{65536}}) {
            SCOPED_TRACE(run);
            EXPECT_EQ(assembled(smallListing, small, run), "");
            EXPECT_EQ(assembled(largeListing, large, run), "");
            EXPECT_EQ(assembled(largeListing, otherLarge, run), "differs");
            EXPECT_EQ(assembled(smallListing, large, run), "differs");
            const std::string fault = assembled(badLarge, large, run);
            EXPECT_TRUE(fault.starts_with(std::to_string(badLine) + ":")) << fault;
            EXPECT_NE(fault.find("a value that does not fit its field (0x10005 in a u2)"), std::string::npos) << fault;
        }
        // A fault at the start leaves the rest to be fed without waiting,
        // and a listing cut short says where it ends.
        const std::string cut = largeListing.substr(0, largeListing.rfind('\n', largeListing.size() / 2) + 1);
        for (const std::size_t run : {std::size_t{0}, std::size_t{65536}}) {
            EXPECT_EQ(assembled("no listing\n" + largeListing, large, run).substr(0, 2), "1:");
            const std::string ending = assembled(cut, large, run);
            EXPECT_NE(ending.find("the listing ends where"), std::string::npos) << ending;
        }
    }
}

// A run that stops before the listing ends (the class failed) leaves no
// thread behind, whatever has been fed.
TEST(ListingAssembly, EndsWithoutFinishingAtAnyPoint)
{
    const std::vector<std::uint8_t> large = classOfFields(40000);
    const std::string listing = runInMemory(large, true, Reading::Current).listing;
    for (const std::size_t fed : {std::size_t{0}, std::size_t{100}, listing.size() / 2, listing.size()}) {
        ListingAssembly assembly(large);
        for (std::size_t at = 0; at < fed; at += 65536)
            assembly.feed(listing.data() + at, std::min<std::size_t>(65536, fed - at));
    }
}

// A class whose listing does not assemble back is told on a line of its own
// and fails the run; without assembling (the early reading) the summary has
// no line for it.
TEST(CheckTally, TellsAClassNotAssembledBackAndLeavesTheLineOutWithoutAssembling)
{
    for (const bool assembling : {true, false}) {
        std::string text;
        {
            OutputStream out(&text);
            listing::CheckTally tally;
            tally.assembling = assembling;
            listing::CheckOutcome same{"", true, false, true, ""};
            listing::CheckOutcome other{"", true, false, false, assembling ? "12:5: expected magic" : ""};
            tally.add(out, "A.class", same);
            tally.add(out, "B.class", other);
            listing::writeSummary(out, tally);
            EXPECT_EQ(tally.allIdentical(), !assembling);
        }
        EXPECT_EQ(text, assembling ? "not assembled back: B.class (12:5: expected magic)\nclasses read: 2\nlisted: 2\n"
                                     "written back identical: 2\nassembled back identical: 1\nwith ? <-- marks: 0\n"
                                     "failed: 0\n"
                                   : "classes read: 2\nlisted: 2\nwritten back identical: 2\nwith ? <-- marks: 0\n"
                                     "failed: 0\n");
    }
}
