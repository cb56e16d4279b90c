// The current reading parses every recognised attribute within its length:
// one whose contents do not fill it exactly is listed as its raw bytes with
// the marker, reported once, written back as it came, and the rest of the
// file reads on.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "support/CurrentFixture.h"
#include "support/Files.h"
#include "support/ListingText.h"

namespace {

using namespace current;
using fixture::codeAttribute;

// An attribute whose length is `length`, whatever its body holds.
std::vector<std::uint8_t> withLength(std::uint16_t name, std::uint32_t length, const ClassBuilder& body)
{
    return ClassBuilder().u2(name).u4(length).raw(body.bytes()).bytes();
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The text with each `from` replaced by its `to`, in order.
std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& changes)
{
    for (const auto& [from, to] : changes)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

// The lines with the decimal comment after a 16-bit value taken off, and the
// catch type's name.
std::string withoutDecimalComments(const std::string& listing)
{
    static const std::regex decimal(R"((0x[0-9A-F]{4}) +(\d+|a/B)$)");
    std::string out;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        out += std::regex_replace(line, decimal, "$1") + "\n";
    return out;
}

const std::vector<std::uint8_t> goodLines = raw(LineNumberTable, ClassBuilder().u2(1).u2(0).u2(7));

struct Case {
    const char* what;
    std::vector<std::vector<std::uint8_t>> attributes;
    const char* damagedHeader;   // the header comment of the damaged attribute
    bool goodLinesAfter = false;  // a good LineNumberTable follows it
};

std::vector<Case> damagedCases()
{
    return {
        {"table shorter than its count", {raw(LineNumberTable, ClassBuilder().u2(2).u2(0).u2(1))},
         "// - LineNumberTable - ? <--"},
        {"bytes left after the table", {raw(LineNumberTable, ClassBuilder().u2(1).u2(0).u2(1).u2(0xEEEE))},
         "// - LineNumberTable - ? <--"},
        {"count runs past the end", {raw(NestMembers, ClassBuilder().u2(0xFFFF).u2(ClassAB))},
         "// - NestMembers - ? <--"},
        {"one-byte count past the end", {raw(MethodParameters, ClassBuilder().u1(0xFF).u2(0).u2(0))},
         "// - MethodParameters - ? <--"},
        {"index attribute too long", {raw(NestHost, ClassBuilder().u2(ClassAB).u1(0))}, "// - NestHost - ? <--"},
        {"index attribute too short", {raw(Signature, ClassBuilder().u1(GenericSig))}, "// - Signature - ? <--"},
        {"mark with a body", {raw(Deprecated, ClassBuilder().u1(0))}, "// - Deprecated - ? <--"},
        {"bootstrap arguments past the end", {raw(BootstrapMethods, ClassBuilder().u2(1).u2(MethodAB).u2(3).u2(Int42))},
         "// - BootstrapMethods - ? <--"},
        {"code length past the body",
         {withLength(Code, 12, ClassBuilder().u2(1).u2(1).u4(100).u2(0).u2(0))}, "// - Code - ? <--"},
        {"nested length past the code body",
         {withLength(Code, 19, ClassBuilder().u2(1).u2(1).u4(1).u1(0xB1).u2(0).u2(1).u2(Deprecated).u4(9))},
         "// - Code - ? <--"},
        {"damaged table inside Code, a good one after it",
         {codeAttribute({0xB1}, {raw(LineNumberTable, ClassBuilder().u2(3)), goodLines})},
         "// - LineNumberTable - ? <--", true},
        {"damaged attribute, a good one after it",
         {raw(LocalVariableTypeTable, ClassBuilder().u2(1)), goodLines}, "// - LocalVariableTypeTable - ? <--",
         true},
    };
}

TEST(BoundedReading, DamagedAttributeIsKeptRawAndTheFileReadsOn)
{
    for (const Case& c : damagedCases()) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = methodClass(c.attributes);
        for (bool braced : {true, false}) {
            MethodRun r = runCurrent(c.attributes, braced);
            EXPECT_EQ(r.run.status, 0) << r.run.console;
            EXPECT_EQ(r.run.code, bytesAsString(bytes));
            EXPECT_EQ(occurrences(r.run.console, "; listed as raw bytes with ? <-- (at offset 0x"), 1u) << r.run.console;
            EXPECT_EQ(occurrences(r.attributes, c.damagedHeader), 1u) << r.attributes;
            // Whatever follows is read as usual.
            EXPECT_NE(r.run.listing.find("// - Generic attribute: 'End' -"), std::string::npos);
            EXPECT_TRUE(r.run.listing.ends_with("/* --- END --- */"));
            if (c.goodLinesAfter) {
                EXPECT_EQ(occurrences(r.attributes, "// - LineNumberTable -\n"), 1u) << r.attributes;
            }
        }
    }
}

// Read from a file, whose reader holds 64 KiB at a time, an attribute whose
// body straddles the end of one chunk lists, reports and comes back as one
// read from memory does.
TEST(BoundedReading, BodyAcrossTheReadersChunksReadsAsFromMemory)
{
    constexpr std::size_t chunk = 65536;
    for (const Case& c : damagedCases()) {
        SCOPED_TRACE(c.what);
        // A filler attribute places the case's first attribute so that its
        // body starts one byte before the chunk ends.
        const std::vector<std::uint8_t> before = methodClass({raw(End, ClassBuilder())});
        const std::size_t fillerEnd = before.size() - 6 - 2;   // the "End" closing the method and the class's count
        std::vector<std::vector<std::uint8_t>> attributes = c.attributes;
        const std::size_t fill = chunk - 1 - 6 - fillerEnd;
        attributes.insert(attributes.begin(), raw(End, ClassBuilder().raw(std::vector<std::uint8_t>(fill, 0xAB))));
        const std::vector<std::uint8_t> bytes = methodClass(attributes);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        const MemoryRun fromMemory = runInMemory(bytes, false, Reading::Current);
        EXPECT_EQ(fromMemory.code, bytesAsString(bytes));
        EXPECT_EQ(occurrences(fromMemory.console, "; listed as raw bytes with ? <-- (at offset 0x"), 1u) << fromMemory.console;
        for (bool sizeKnown : {true, false}) {
            std::rewind(file);
            const MemoryRun fromFile = runOnFile(file, sizeKnown ? std::optional<std::uint64_t>(bytes.size()) : std::nullopt,
                                                 false, Reading::Current);
            EXPECT_EQ(fromFile.status, fromMemory.status);
            EXPECT_EQ(fromFile.listing, fromMemory.listing);
            EXPECT_EQ(fromFile.console, fromMemory.console);
            EXPECT_EQ(fromFile.code, fromMemory.code);
        }
        std::fclose(file);
    }
}

// The listing of a damaged attribute: its header with the marker, then its
// body as a generic attribute shows it; the report names the attribute and
// the offset where it starts.
TEST(BoundedReading, DamagedListingAndReport)
{
    const std::vector<std::vector<std::uint8_t>> attributes = {
        codeAttribute({0xB1}, {raw(LineNumberTable, ClassBuilder().u2(2).u2(0).u2(1))})};
    MethodRun flat = runCurrent(attributes, false);
    EXPECT_EQ(flat.attributes, golden(R"(
    attribute_name        0x0001            // - Code -
    attribute_length      0x00000019
    max_stack             0x0002
    max_locals            0x0002
    code_length           0x00000001
00000000 B1               return            |
    excep_length          0x0000
    attributes_count      0x0001
      attribute_name      0x0018            // - LineNumberTable - ? <--
      attribute_length    0x00000006
      000200000001
)"));
    MethodRun braced = runCurrent(attributes, true);
    EXPECT_NE(braced.attributes.find(golden(R"(
                  attribute_name 0x0018     // - LineNumberTable - ? <--
                  attribute_length 0x00000006
                  00 02 00 00 00 01 |
)")),
              std::string::npos)
        << braced.attributes;
    // The table starts 20 bytes before the end of the file: its own 12, the
    // End attribute's 6 and the class's attribute count; its length field,
    // which gives too few bytes for the two entries it counts, 18.
    char offset[16];
    std::snprintf(offset, sizeof offset, "%04zX", methodClass(attributes).size() - 18);
    EXPECT_EQ(flat.run.console, "attribute LineNumberTable needs more than the 6 bytes that its attribute_length "
                                "0x00000006 gives; listed as raw bytes with ? <-- (at offset 0x" +
                                    std::string(offset) + ")\n");
}

// Several damaged attributes in one input: one report.
TEST(BoundedReading, OneReportPerInput)
{
    std::vector<std::vector<std::uint8_t>> attributes;
    for (const Case& c : damagedCases())
        attributes.insert(attributes.end(), c.attributes.begin(), c.attributes.end());
    MethodRun r = runCurrent(attributes, false);
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(r.run.code, bytesAsString(methodClass(attributes)));
    EXPECT_EQ(occurrences(r.run.console, "; listed as raw bytes with ? <-- (at offset 0x"), 1u);
    EXPECT_EQ(occurrences(r.attributes, " - ? <--\n"), damagedCases().size());
}

// A length beyond the input still ends the read, as in the early reading:
// the body cannot be read whole.
TEST(BoundedReading, LengthBeyondTheInputEndsTheRead)
{
    MethodRun r = runCurrent({withLength(LineNumberTable, 0xFFFFFFF0, ClassBuilder().u2(0))}, false);
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(r.run.console, "Error while parsing: reached EOF");
    EXPECT_EQ(r.run.listing, "");
}

// "Code" nested deeper than the limit is held raw, not damaged; every level
// reads within its parent's body, and the listing is the early reading's.
TEST(BoundedReading, DeepCodeNesting)
{
    std::vector<std::uint8_t> code = codeAttribute({0xB1});
    for (int level = 0; level < 40; ++level)
        code = codeAttribute({0xB1}, {code});
    MethodRun r = runCurrent({code}, true);
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(r.run.console, "");
    EXPECT_EQ(r.run.code, bytesAsString(methodClass({code})));
    EXPECT_EQ(occurrences(r.attributes, "// - Code -\n"), 32u);
    EXPECT_EQ(occurrences(r.attributes, "// - Generic attribute: 'Code' -"), 1u);
    // As in the early reading, but for the flag words, which have no space after them.
    EXPECT_EQ(r.run.listing, replaced(runCurrent({code}, true, Reading::Early).run.listing, {{"public \n", "public\n"}}));
}

}  // namespace

namespace {
// The early seven, read within their lengths, list and write back as in the
// early reading.
// The early seven attributes list as in the early reading, with what the
// current reading adds: the names of the classes thrown and caught, pcs,
// lines and slots also in decimal, exact numbers and the flags of each
// context.
TEST(BoundedReading, EarlySevenListAsInTheEarlyReadingWithTheCurrentNames)
{
    namespace f = fixture;
    const std::vector<std::vector<std::uint8_t>> attributes = {
        f::tableAttribute(f::Exceptions, {{f::ClassAB}, {f::ClassArr}}),
        f::rawAttribute(f::SourceFile, ClassBuilder().u2(f::NameSource)),
        f::rawAttribute(f::ConstantValue, ClassBuilder().u2(f::Long5)),
        f::tableAttribute(f::InnerClasses, {{f::ClassABC, f::ClassAB, f::NameC, 0x0029}, {f::ClassABC, 0, 0, 0}}),
        f::codeAttribute({0x2A, 0x1B, 0xB1},
                         {f::tableAttribute(f::LineNumberTable, {{0, 1}, {2, 3}}),
                          f::localVariableTable({{0, 3, f::NameThis, f::SigThis, 0}, {0, 3, f::NameX, f::SigJ, 1}})},
                         {{0, 2, 2, f::ClassAB}}),
    };
    const std::vector<std::uint8_t> bytes = fixture::methodClass(attributes);
    for (bool braced : {true, false}) {
        const MemoryRun early = runInMemory(bytes, braced, Reading::Early);
        const MemoryRun current = runInMemory(bytes, braced, Reading::Current);
        const std::string added = replaced(
            early.listing,
            {{"public \n", "public\n"},
             {"1.500000", "1.5"},
             {"public static special \n", "public static 0x0020?\n"},
             {"\n                          0x0003\n", "\n                          0x0003            a/B\n"},
             {"\n                          0x000E\n", "\n                          0x000E            [[I\n"}});
        EXPECT_EQ(withoutDecimalComments(current.listing), withoutDecimalComments(added));
        const std::string catchLine = braced ? "catch_type  0x0003        a/B\n" : "catch_type          0x0003            a/B\n";
        EXPECT_NE(current.listing.find(catchLine), std::string::npos) << current.listing;
        EXPECT_EQ(current.console, early.console);
        EXPECT_EQ(current.status, 0);
        EXPECT_EQ(current.code, bytesAsString(bytes));
    }
}
}  // namespace
