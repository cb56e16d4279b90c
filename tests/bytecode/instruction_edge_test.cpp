// Instructions cut off by the end of the code, switch tables that reach past
// it, and operands that the pool cannot name.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {

// Lists code that is broken at its edges and checks that the run still finishes with status 0 and
// a predictable listing. The cut-off cases each carry a byte array with its flat and braced text,
// run in both styles, and also compare the class bytes that come back. The later tests cover empty
// code, very long names, unknown array types and pool indices without an entry. Those last ones
// are marked in the listing and reported once on the console, while a cut-off instruction or an
// unknown array type is not reported. The runs name no reading, and the expected lines show the
// early mnemonics, such as ldc1 and ldc2.
struct EdgeCase {
    const char* name;
    std::vector<std::uint8_t> code;
    std::string flat;
    std::string braced;
};
// Makes a failing case appear by name in the test output rather than as bytes of the structure.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// The list of cases below is bound to the test through this class, which holds no state between
// them.
class CutOff : public testing::TestWithParam<EdgeCase> {};

// One line with what is left of the code, "? <--" at column 44, no report;
// the listing and the code file go on as usual.
TEST_P(CutOff, ListsTheRestOfTheCodeAsOneLine)
{
    const EdgeCase& c = GetParam();
    std::vector<std::vector<std::uint8_t>> attributes = {fixture::codeAttribute(c.code)};
    for (bool braced : {false, true}) {
        // Each style gets a fresh run, so its console and code are checked separately.
        fixture::MethodRun method = fixture::runMethod(attributes, braced);
        EXPECT_EQ(method.run.status, 0);
        EXPECT_EQ(method.run.console, "");
        EXPECT_EQ(instructionLines(method.attributes, braced), golden(braced ? c.braced : c.flat))
            << (braced ? "braced" : "flat");
        // The shortened instruction must not change what is written back: the whole class is
        // compared, including the bytes that could not be decoded.
        EXPECT_EQ(method.run.code, bytesAsString(fixture::methodClass(attributes)));
    }
}

// Shared by the braced texts only, where a nop looks the same at any offset. In the flat texts its
// offset differs, so it is written out there.
const std::string nop = "                          nop               |\n";
// The switch cases test the size sums. At pc 1 lookupswitch needs two padding bytes and eight
// header bytes, and nine bytes are left, one too few. Low 0 and high 1 call for two offsets, and
// just one is there. Low 0x80000000 and high 0x7FFFFFFF mean 2^32 entries, a count that would wrap
// to 0 in 32 bits, and 0x7FFFFFFF pairs of eight bytes do not fit in 32 bits either. Long byte
// columns push the mnemonic right; the marker stays at column 44 while there is room and otherwise
// follows after one blank.
INSTANTIATE_TEST_SUITE_P(
    EndOfCode, CutOff,
    testing::Values(
        EdgeCase{"ImmediateMissing", {0x10},
                 "00000000 10               bipush            ? <--\n",
                 "                          bipush            ? <--\n"},
        EdgeCase{"SecondImmediateMissingAfterNop", {0x00, 0x11, 0x01},
                 "00000000 00               nop               |\n"
                 "00000001 1101             sipush            ? <--\n",
                 nop + "                          sipush            ? <--\n"},
        EdgeCase{"WideAlone", {0xC4},
                 "00000000 C4               wide              ? <--\n",
                 "                          wide              ? <--\n"},
        EdgeCase{"WideWithHighByteOnly", {0xC4, 0x01},
                 "00000000 C401             wide              ? <--\n",
                 "                          wide              ? <--\n"},
        EdgeCase{"WideBeforeWide", {0xC4, 0x01, 0xC4},
                 "00000000 C401C4           wide              ? <--\n",
                 "                          wide              ? <--\n"},
        EdgeCase{"WidenedOperandMissing", {0xC4, 0x01, 0x15},
                 "00000000 C40115           iload             ? <--\n",
                 "                          iload             ? <--\n"},
        EdgeCase{"InterfaceCallLastByteMissing", {0xB9, 0x00, 0x0D, 0x01},
                 "00000000 B9000D01         invokeinterface   ? <--\n",
                 "                          invokeinterface   ? <--\n"},
        EdgeCase{"Branch32Short", {0xC8, 0x00, 0x00},
                 "00000000 C80000           goto_w            ? <--\n",
                 "                          goto_w            ? <--\n"},
        EdgeCase{"SwitchPaddingMissing", {0x00, 0x00, 0xAA},
                 "00000000 00               nop               |\n"
                 "00000001 00               nop               |\n"
                 "00000002 AA               tableswitch       ? <--\n",
                 nop + nop + "                          tableswitch       ? <--\n"},
        EdgeCase{"LookupHeaderShort", {0x00, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 "00000000 00               nop               |\n"
                 "00000001 AB000000000000000000 lookupswitch  ? <--\n",
                 nop + "                          lookupswitch      ? <--\n"},
        EdgeCase{"TableOffsetMissing",
                 {0xAA, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x18},
                 "00000000 AA00000000000010000000000000000100000018 tableswitch ? <--\n",
                 "                          tableswitch       ? <--\n"},
        EdgeCase{"TableOfFourBillionEntries",
                 {0xAA, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF},
                 "00000000 AA00000000000000800000007FFFFFFF tableswitch ? <--\n",
                 "                          tableswitch       ? <--\n"},
        EdgeCase{"LargestPairCount", {0xAB, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF},
                 "00000000 AB000000000000007FFFFFFF lookupswitch ? <--\n",
                 "                          lookupswitch      ? <--\n"}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// code_length 0: a brace pair with nothing between, and nothing at all flat.
TEST(CodeListing, EmptyCode)
{
    // With no instruction to print, the two styles can differ only in the braces, so the text
    // around the code is checked as well.
    std::vector<std::vector<std::uint8_t>> attributes = {fixture::codeAttribute({})};
    fixture::MethodRun braced = fixture::runMethod(attributes, true);
    EXPECT_EQ(instructionLines(braced.attributes, true), "");
    // The search text runs from code_length to excep_length, so a stray blank line or instruction
    // between the braces would make it fail.
    EXPECT_NE(braced.attributes.find("code_length 0x00000000\n                {\n                }\n"
                                     "              excep_length"),
              std::string::npos)
        << braced.attributes;
    fixture::MethodRun flat = fixture::runMethod(attributes, false);
    // The next field has to follow directly on the line after the length, without a gap for the
    // missing code.
    EXPECT_NE(flat.attributes.find("    code_length           0x00000000\n    excep_length"), std::string::npos)
        << flat.attributes;
    EXPECT_EQ(flat.run.code, bytesAsString(fixture::methodClass(attributes)));
}

// Looked-up texts longer than the room the line writer claims at a time go
// to the listing whole, on their instruction's line, in both styles.
TEST(CodeListing, LongTextsStayOnTheirLine)
{
    // The two lengths differ, as do the letters, so a text that is cut short or mixed up with the
    // other shows in the comparison.
    const std::string longName(5000, 'n');
    const std::string longText(9000, 't');
    ClassBuilder b;
    // The order of these calls fixes the pool indices: Code is 1, m is 2, ()V is 3, the long name
    // is 4 with its class at 5, and the long text is 6 with its string at 7. The count of 8 is one
    // more than the highest index, as the class file format requires. An entry inserted earlier
    // would shift the operands used in the code below.
    b.header(8).utf8("Code").utf8("m").utf8("()V").utf8(longName).classRef(4).utf8(longText).string(6);
    b.classInfo(0, 0, 0).u2(0).u2(0).u2(1).member(0x0009, 2, 3, 1);
    // checkcast names the class at 5 and ldc1 the string at 7, so one long text comes from a class
    // name and the other from a string constant.
    b.code(1, {0xC0, 0x00, 0x05, 0x12, 0x07, 0xB1}).u2(0);
    for (bool braced : {false, true}) {
        const MemoryRun run = runInMemory(b.bytes(), braced);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.code, bytesAsString(b.bytes()));
        // Both prefixes are 26 characters wide: offset, blank and bytes take 15 here and are
        // filled up with 11 blanks, while the two-byte instruction takes 13 and gets 13.
        const std::string flat = braced ? std::string(26, ' ') : "00000000 C00005" + std::string(11, ' ');
        const std::string ldc = braced ? std::string(26, ' ') : "00000003 1207" + std::string(13, ' ');
        // The text is built by hand, so the return line ends in real blanks rather than in a
        // closing bar.
        EXPECT_EQ(instructionLines(run.listing, braced),
                  flat + "checkcast         0x0005  // " + longName + "\n" + ldc + "ldc1              0x0007  // String: " +
                      longText + "\n" + (braced ? std::string(26, ' ') : "00000005 B1" + std::string(15, ' ')) +
                      "return            \n")
            << (braced ? "braced" : "flat");
    }
}

TEST(CodeListing, ArrayTypesAndUnknownType)
{
    // The codes lie on both sides of the limits: 4 and 11 are the lowest and highest array types
    // that have a name, and 3 and 12 are their neighbours outside. An unknown code is shown as a
    // number in brackets.
    fixture::MethodRun method =
        fixture::runMethod({fixture::codeAttribute({0xBC, 0x04, 0xBC, 0x0B, 0xBC, 0x03, 0xBC, 0x0C})}, true);
    EXPECT_EQ(instructionLines(method.attributes, true), golden(R"(
                          newarray          boolean
                          newarray          long
                          newarray          - unknown type- [3]
                          newarray          - unknown type- [12]
)"));
    // An unknown array type is no failed pool lookup, so it must not set off the report.
    EXPECT_EQ(method.run.console, "");
}

// Index 0 and an index beyond the pool: "? <--" in place of the text, and one
// report for the first of them, at the final input offset.
TEST(CodeListing, OperandIndicesThePoolCannotName)
{
    // The three operands fail in different ways: 0x0100 and 0xFFFF lie beyond the pool, and 0 is
    // the index that the class file format leaves unused. The method call has three texts to look
    // up, so its line carries the marker three times.
    std::vector<std::vector<std::uint8_t>> attributes = {
        fixture::codeAttribute({0x13, 0x01, 0x00, 0xBB, 0x00, 0x00, 0xB6, 0xFF, 0xFF})};
    fixture::MethodRun method = fixture::runMethod(attributes, false);
    EXPECT_EQ(instructionLines(method.attributes, false), golden(R"(
00000000 130100           ldc2              0x0100  // ? <--
00000003 BB0000           new               0x0000  // ? <--
00000006 B6FFFF           invokevirtual     0xFFFF // ? <--.? <--  Signature: ? <--
)"));
    char address[16];
    // The expected address is the class size in lowercase hex without a prefix. It is computed
    // rather than written down, so it follows when the fixture's class grows or shrinks.
    std::snprintf(address, sizeof address, "%zx", fixture::methodClass(attributes).size());
    // The comparison is exact, so a second report for one of the later lookups would make it fail.
    EXPECT_EQ(method.run.console, std::string("ConstantPool - illegal impl (or obfuscated code) - looking for "
                                              "getVirtualConstant in empty ConstantPool entry\naddress - ") +
                                      address + "\nSearch for '? <--' in output to find location\n\n");
    EXPECT_EQ(method.run.status, 0);
}

// Entries named again answer as the first time, and the one report comes
// with the first failing lookup, again in a second run.
TEST(CodeListing, RepeatedIndicesThePoolCannotName)
{
    // The three failing operands come twice in the same order, followed by two pairs that do
    // resolve. A lookup that remembers its answers must therefore give back failures as well as
    // texts, and must not let one index answer for another.
    std::vector<std::vector<std::uint8_t>> attributes = {fixture::codeAttribute(
        {0x13, 0x01, 0x00, 0xB6, 0xFF, 0xFF, 0xBB, 0x00, 0x00, 0x13, 0x01, 0x00, 0xB6, 0xFF, 0xFF, 0xBB, 0x00, 0x00,
         0xB4, 0x00, 0x0C, 0xB4, 0x00, 0x0C, 0x12, 0x10, 0x12, 0x10})};
    char address[16];
    std::snprintf(address, sizeof address, "%zx", fixture::methodClass(attributes).size());
    // The second pass runs in the same process, so it would fail if remembered entries or the mark
    // that the report was already written carried over from the first.
    for (int run = 0; run < 2; ++run) {
        fixture::MethodRun method = fixture::runMethod(attributes, false);
        EXPECT_EQ(instructionLines(method.attributes, false), golden(R"(
00000000 130100           ldc2              0x0100  // ? <--
00000003 B6FFFF           invokevirtual     0xFFFF // ? <--.? <--  Signature: ? <--
00000006 BB0000           new               0x0000  // ? <--
00000009 130100           ldc2              0x0100  // ? <--
0000000C B6FFFF           invokevirtual     0xFFFF // ? <--.? <--  Signature: ? <--
0000000F BB0000           new               0x0000  // ? <--
00000012 B4000C           getfield          0x000C // a/B.f  Signature: I
00000015 B4000C           getfield          0x000C // a/B.f  Signature: I
00000018 1210             ldc1              0x0010  // Integer: 42
0000001A 1210             ldc1              0x0010  // Integer: 42
)"));
        // Five more failing lines follow the first one, and still the console holds a single
        // report with the same address.
        EXPECT_EQ(method.run.console, std::string("ConstantPool - illegal impl (or obfuscated code) - looking for "
                                                  "getVirtualConstant in empty ConstantPool entry\naddress - ") +
                                          address + "\nSearch for '? <--' in output to find location\n\n");
    }
}

}  // namespace
