#include <gtest/gtest.h>

#include "assemble/ClassAssembly.h"
#include "run/Phases.h"
#include "support/ClassBuilder.h"

using namespace assemble;

namespace {
std::vector<std::uint8_t> assembleText(const std::string& listing)
{
    ListingLines taken(listing);
    return assembleClass(taken, {}).bytes;
}

std::string listed(const std::vector<std::uint8_t>& bytes, bool braced)
{
    return runInMemory(bytes, braced, Reading::Current).listing;
}

// A class of no members whose pool holds an entry of every form, texts
// that need every escape, numbers at their edges, and class attributes of
// a layout, held raw and empty.
std::vector<std::uint8_t> everyPoolForm()
{
    ClassBuilder b;
    b.header(39)
        .utf8("Main").classRef(1).utf8("SourceFile").utf8("Main.java").utf8("Odd")
        .utf8("quote \" backslash \\ tab \t line \n")
        .u1(1).u2(8).raw({0xC0, 0x80, 0x01, 0x7F, 0xFF, 0xED, 0xA0, 0x80})   // NUL, controls, a bad byte, a lone surrogate
        .u1(1).u2(6).raw({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})             // a pair: one character
        .utf8("caf\xC3\xA9")
        .integer(0x80000000).integer(0x7FFFFFFF)
        .floatBits(0x3FC00000).floatBits(0x80000000).floatBits(0x7FC00000).floatBits(0x7F800001)
        .floatBits(0xFF800000).floatBits(0x00000001)
        .longValue(0x80000000, 0).doubleBits(0x7FF00000, 0x00000001).doubleBits(0x01A56E1F, 0xC2F8F359)
        .doubleBits(0xFFF00000, 0)
        .string(6).fieldRef(2, 30).methodRef(2, 30).interfaceMethodRef(2, 30).nameAndType(1, 1)
        .methodHandle(6, 28).methodHandle(0xFF, 28).methodType(1).dynamic(0, 30).invokeDynamic(1, 30)
        .module(1).package(1).unicode("early");
    // Slots 1 to 38: the long and the doubles take two each.
    b.u2(0x0021).u2(2).u2(0).u2(0).u2(0).u2(0);
    b.u2(3).u2(3).u4(2).u2(4);                                // SourceFile
    b.u2(5).u4(3).raw({0x01, 0x02, 0x03});                    // "Odd", held raw
    b.u2(5).u4(0);                                            // "Odd", empty
    return b.bytes();
}
}  // namespace

TEST(ClassAssembly, EveryPoolFormAndAttributeFormAssemblesBackInBothStyles)
{
    const std::vector<std::uint8_t> bytes = everyPoolForm();
    for (const bool braced : {true, false}) {
        const std::string listing = listed(bytes, braced);
        ASSERT_NE(listing.find("/* --- END --- */"), std::string::npos) << listing << runInMemory(bytes, braced, Reading::Current).console;
        try {
            EXPECT_EQ(assembleText(listing), bytes) << listing;
        } catch (const TextFault& fault) {
            ADD_FAILURE() << fault.line << ":" << fault.column << ": " << fault.what << "\n" << listing;
        }
    }
}

namespace {
std::uint32_t lineOf(const std::string& text, std::size_t offset)
{
    return static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1);
}
}  // namespace

// Each edit of the flat listing is told once, at the line and column of
// what is wrong; the end of the listing at its last line.
TEST(ClassAssembly, TextThatIsNotAListingIsToldByLineAndColumn)
{
    const std::string listing = listed(everyPoolForm(), false);
    struct Case {
        std::string_view from, to;
        std::string_view what;
        std::uint32_t column;   // of the edited line; 0: the listing's end
        bool cutAfter = false;  // the listing cut after the edit
    };
    const Case cases[] = {
        {"constant_pool_size    39", "constant_pool_size    70000",
         "a value that does not fit its field (70000 in a u2)", 27},
        {"\"caf\xC3\xA9\"", "\"caf\\q\"", "an escape that the listing does not write", 31},
        {"\"Main.java\"", "\"Main.java", "a text with no closing quote", 27},
        {"fieldref    0x0002", "fieldrof    0x0002", "expected a pool entry's name, not \"fieldrof\"", 15},
        {"float       1.5", "float       1.5f", "expected a number as the listing writes it", 27},
        {"[0x000A]  integer", "[0x000B]  integer", "expected the entry at index 10", 6},
        {"integer     2147483647", "integer     2147483648",
         "a value that does not fit its field (2147483648 in an s4)", 27},
        {"    attribute_length      0x00000002\n", "", "expected attribute_length", 5},
        {"    super_class           0x0000", "    super_class", "expected a number", 0},
        {"    access_flags          0x0021", "    access_flags          0x0021", "", 0, true},
    };
    for (const Case& c : cases) {
        std::string edited = listing;
        const std::size_t at = edited.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        edited.replace(at, c.from.size(), c.to);
        if (c.cutAfter)
            edited.resize(edited.find('\n', at) + 1);
        try {
            assembleText(edited);
            ADD_FAILURE() << "no fault for " << c.to;
        } catch (const TextFault& fault) {
            if (c.cutAfter) {
                EXPECT_EQ(fault.line, lineOf(edited, at)) << c.to;
                EXPECT_EQ(fault.column, 0u);
                EXPECT_EQ(fault.what, "the listing ends where this_class was expected");
                continue;
            }
            EXPECT_EQ(fault.what, c.what) << c.to;
            EXPECT_EQ(fault.line, lineOf(edited, at)) << c.to;
            if (c.column != 0) {
                EXPECT_EQ(fault.column, c.column) << c.to;
            }
        }
    }
}

// Bytes after the class are listed raw under their title, in place of the
// end line, and assemble back with the class.
TEST(ClassAssembly, BytesAfterTheClassAreListedAndAssembleBack)
{
    std::vector<std::uint8_t> bytes = everyPoolForm();
    bytes.insert(bytes.end(), {0x00, 0xFF, 0x10});
    const std::string title = "//////////////////////////////////////////////////////////////////////////\n"
                              "//  Bytes after the end of the class\n"
                              "//////////////////////////////////////////////////////////////////////////\n";
    for (const bool braced : {true, false}) {
        const MemoryRun run = runInMemory(bytes, braced, Reading::Current);
        const std::string tail = title + (braced ? "    00 FF 10 \n" : "    00FF10\n");
        ASSERT_TRUE(run.listing.ends_with(tail)) << run.listing;
        EXPECT_EQ(run.listing.find("/* --- END --- */"), std::string::npos);
        EXPECT_EQ(assembleText(run.listing), bytes);
    }
}

namespace {
// The listing with every count and length written as zero: the values after
// the labels that end in "_count", "_length" or "_size" or start with
// "number_of" or "num_", and those in the braced heads "name [count] =".
std::string countsZeroed(const std::string& listing)
{
    std::string out;
    ListingLines lines(listing);
    while (lines.peekLine()) {
        const TextLine line = lines.takeLine();
        std::string text(line.text);
        const std::size_t label = text.find_first_not_of(' ');
        const std::size_t labelEnd = text.find(' ', label);
        const std::string word = label == std::string::npos ? "" : text.substr(label, labelEnd - label);
        const bool counted = word.ends_with("_count") || word.ends_with("_length") || word.ends_with("_size") ||
                             word.starts_with("number_of") || word.starts_with("num_");
        std::size_t value = std::string::npos;
        if (counted && labelEnd != std::string::npos)
            value = text.find_first_not_of(' ', labelEnd);
        else if (const std::size_t head = text.find(" ["); head != std::string::npos && text.find("] =") != std::string::npos)
            value = text.find_first_not_of(' ', head + 2);
        if (value != std::string::npos) {
            const std::size_t end = text.find_first_of(" ]", value);
            std::string number = text.substr(value, end - value);
            for (std::size_t i = number.starts_with("0x") ? 2 : 0; i < number.size(); ++i)
                number[i] = '0';
            text.replace(value, end - value, number);
        }
        out += text + "\n";
    }
    return out;
}
}  // namespace

TEST(ClassAssembly, RecountedCountsAndLengthsAreWhatTheListingHolds)
{
    const std::vector<std::uint8_t> bytes = everyPoolForm();
    for (const bool braced : {true, false}) {
        const std::string zeroed = countsZeroed(listed(bytes, braced));
        ASSERT_EQ(zeroed.find("0x00000002"), std::string::npos) << zeroed;
        ListingLines taken(zeroed);
        EXPECT_EQ(assembleClass(taken, {true}).bytes, bytes) << zeroed;
        // As written, the counts of zero leave the rest of the listing unread.
        EXPECT_THROW(assembleText(zeroed), TextFault);
    }
}
