// The current reading's instruction set: today's names, invokedynamic, and
// the wide forms that carry a two-byte local number.
#include <gtest/gtest.h>

#include <ostream>

#include "support/Files.h"
#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {

const std::vector<std::uint8_t> currentFormsCode = {
    0x12, 0x10,                          // ldc
    0x13, 0x00, 0x11,                    // ldc_w
    0x14, 0x00, 0x13,                    // ldc2_w
    0x91, 0x92, 0x93,                    // i2b i2c i2s
    0xB7, 0x00, 0x08,                    // invokespecial
    0xBA, 0x00, 0x08, 0x00, 0x00,        // invokedynamic
    0xBA, 0x00, 0x08, 0x01, 0x00,        // the same with bytes that must be zero
    0xBA, 0x00, 0x08, 0x00, 0xFF,
    0xC5, 0x00, 0x0E, 0x02,              // multianewarray
    0xC4, 0x15, 0x01, 0x2C,              // iload_w 300
    0xC4, 0x36, 0x01, 0x2C,              // istore_w 300
    0xC4, 0x84, 0x01, 0x2C, 0x03, 0xE8,  // iinc_w 300 by 1000
    0xC4, 0x84, 0x00, 0x05, 0xFF, 0x38,  // iinc_w 5 by -200
    0xC4, 0x84, 0xFF, 0xFF, 0x80, 0x00,  // iinc_w 65535 by -32768
    0xC4, 0xA9, 0x00, 0x02,              // ret_w
    0xC4, 0x10, 0x05,                    // wide before bipush, which it cannot widen
    0xC4, 0xC4, 0x3A, 0x00, 0x07,        // wide before wide
    0xC4, 0x1A,                          // wide before iload_0
    0xCA, 0xD1, 0xFE, 0xFF, 0xB1,
};

const std::string currentFormsBraced = golden(R"(
                          ldc               0x0010  // Integer: 42
                          ldc_w             0x0011  // String: hi
                          ldc2_w            0x0013  // Long: 5
                          i2b               |
                          i2c               |
                          i2s               |
                          invokespecial     0x0008 // a/B.m  Signature: ()V
                          invokedynamic     0x0008 // a/B.m  Signature: ()V
                          invokedynamic     0x0008, 0x0100 ? <-- // a/B.m  Signature: ()V
                          invokedynamic     0x0008, 0x00FF ? <-- // a/B.m  Signature: ()V
                          multianewarray    0x000E [2]  // [[I
                          iload_w           0x012C  // LocalVar_300
                          istore_w          0x012C  // LocalVar_300
                          iinc_w            0x012C /*LocalVar_300*/,1000
                          iinc_w            0x0005 /*LocalVar_5*/,-200
                          iinc_w            0xFFFF /*LocalVar_65535*/,-32768
                          ret_w             0x0002  // LocalVar_2
                          wide              ? <--
                          bipush            0x05  // 5
                          wide              ? <--
                          astore_w          0x0007  // LocalVar_7
                          wide              ? <--
                          iload_0             // LocalVar_0
                          breakpoint        |
                          ---               0xD1
                          impdep1           |
                          impdep2           |
                          return            |
)");

// The offsets prove how many bytes each form takes. A wide that cannot widen what follows takes
// one byte: at 3F it stands alone and bipush is read afresh at 40. In C4 C4 3A 00 07 the first
// wide at 42 is such a case, but the second at 43 does widen astore and takes four bytes, so the
// next instruction starts at 47.
const std::string currentFormsFlat = golden(R"(
00000000 1210             ldc               0x0010  // Integer: 42
00000002 130011           ldc_w             0x0011  // String: hi
00000005 140013           ldc2_w            0x0013  // Long: 5
00000008 91               i2b               |
00000009 92               i2c               |
0000000A 93               i2s               |
0000000B B70008           invokespecial     0x0008 // a/B.m  Signature: ()V
0000000E BA00080000       invokedynamic     0x0008 // a/B.m  Signature: ()V
00000013 BA00080100       invokedynamic     0x0008 // a/B.m  Signature: ()V, 0x0100 ? <--
00000018 BA000800FF       invokedynamic     0x0008 // a/B.m  Signature: ()V, 0x00FF ? <--
0000001D C5000E02         multianewarray    [[I [2]
00000021 C415012C         iload_w           0x012C  // LocalVar_300
00000025 C436012C         istore_w          0x012C  // LocalVar_300
00000029 C484012C03E8     iinc_w            0x012C /*LocalVar_300*/,1000
0000002F C4840005FF38     iinc_w            0x0005 /*LocalVar_5*/,-200
00000035 C484FFFF8000     iinc_w            0xFFFF /*LocalVar_65535*/,-32768
0000003B C4A90002         ret_w             0x0002  // LocalVar_2
0000003F C4               wide              ? <--
00000040 1005             bipush            0x05  // 5
00000042 C4               wide              ? <--
00000043 C43A0007         astore_w          0x0007  // LocalVar_7
00000047 C4               wide              ? <--
00000048 1A               iload_0             // LocalVar_0
00000049 CA               breakpoint        |
0000004A D1               ---               |
0000004B FE               impdep1           |
0000004C FF               impdep2           |
0000004D B1               return            |
)");

// Every line in both styles, no report, and the code comes back unchanged.
TEST(CurrentInstructions, ListInBothStyles)
{
    const std::vector<std::vector<std::uint8_t>> attributes = {fixture::codeAttribute(currentFormsCode)};
    for (bool braced : {true, false}) {
        fixture::MethodRun method = fixture::runMethod(attributes, braced, Reading::Current);
        EXPECT_EQ(method.run.status, 0);
        EXPECT_EQ(method.run.console, "");
        EXPECT_EQ(instructionLines(method.attributes, braced), braced ? currentFormsBraced : currentFormsFlat)
            << (braced ? "braced" : "flat");
        EXPECT_EQ(method.run.code, bytesAsString(fixture::methodClass(attributes)));
    }
}

struct CutOffCase {
    const char* name;
    std::vector<std::uint8_t> code;
    std::string flat;
    // The bytes after the mnemonic's own and before the marker, which the
    // braced line shows in their place; it is otherwise the same without
    // offset and bytes.
    std::string bracedBytes = {};
};
// GoogleTest finds this overload through the namespace of its argument, and without it a failing
// case would be shown as a dump of the object's bytes.
void PrintTo(const CutOffCase& c, std::ostream* os) { *os << c.name; }

// It adds nothing to the base, but the parameterized test and its instantiation are joined through
// this name.
class CurrentCutOff : public testing::TestWithParam<CutOffCase> {};

// What is left of the code on one line with the marker, as in the early
// reading, and no read past the end.
TEST_P(CurrentCutOff, ListsTheRestOfTheCodeAsOneLine)
{
    const CutOffCase& c = GetParam();
    const std::vector<std::vector<std::uint8_t>> attributes = {fixture::codeAttribute(c.code)};
    std::string braced = golden(c.flat);
    for (std::size_t line = 0; line < braced.size(); line = braced.find('\n', line) + 1)
        braced.replace(line, 26, std::string(26, ' '));
    if (!c.bracedBytes.empty())
        braced.insert(braced.rfind("? <--"), c.bracedBytes + " ");
    for (bool style : {false, true}) {
        fixture::MethodRun method = fixture::runMethod(attributes, style, Reading::Current);
        EXPECT_EQ(method.run.status, 0);
        EXPECT_EQ(method.run.console, "");
        EXPECT_EQ(instructionLines(method.attributes, style), style ? braced : golden(c.flat))
            << (style ? "braced" : "flat");
        EXPECT_EQ(method.run.code, bytesAsString(fixture::methodClass(attributes)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EndOfCode, CurrentCutOff,
    testing::Values(
        CutOffCase{"WideAlone", {0x00, 0xC4},
                   "00000000 00               nop               |\n"
                   "00000001 C4               wide              ? <--\n"},
        CutOffCase{"WideIndexMissing", {0xC4, 0x15},
                   "00000000 C415             iload_w           ? <--\n"},
        CutOffCase{"WideIndexHalf", {0xC4, 0x36, 0x01},
                   "00000000 C43601           istore_w          ? <--\n", "0x01"},
        CutOffCase{"WideIncrementHalf", {0xC4, 0x84, 0x00, 0x05, 0xFF},
                   "00000000 C4840005FF       iinc_w            ? <--\n", "0x0005FF"},
        CutOffCase{"WideBeforeBipushAtTheEnd", {0xC4, 0x10},
                   "00000000 C4               wide              ? <--\n"
                   "00000001 10               bipush            ? <--\n"},
        CutOffCase{"InvokeDynamicLastByteMissing", {0xBA, 0x00, 0x08, 0x00},
                   "00000000 BA000800         invokedynamic     ? <--\n", "0x000800"}),
    [](const testing::TestParamInfo<CutOffCase>& info) { return std::string(info.param.name); });

// The same bytes read early keep the early names and wide prefix.
TEST(CurrentInstructions, EarlyReadingKeepsItsOwnSet)
{
    // In the early set the prefix carries the high byte of the local number: C4 01 before 84 02 FE
    // gives 0x0102, which is 258, and the increment FE is -2. BA and FE are one-byte unknowns
    // here, while D1 is ret_w with a two-byte index. Read with the current set, BA would take five
    // bytes and swallow the D1 that follows.
    const std::vector<std::vector<std::uint8_t>> attributes = {
        fixture::codeAttribute({0x12, 0x10, 0xC4, 0x01, 0x84, 0x02, 0xFE, 0xBA, 0xD1, 0x00, 0x05, 0xFE, 0xB1})};
    fixture::MethodRun method = fixture::runMethod(attributes, false);
    EXPECT_EQ(instructionLines(method.attributes, false), golden(R"(
00000000 1210             ldc1              0x0010  // Integer: 42
00000002 C4018402FE       iinc              WIDE:0x0102 /*LocalVar_258*/,-2
00000007 BA               ---               |
00000008 D10005           ret_w             0x0005  // LocalVar_5
0000000B FE               ---               |
0000000C B1               return            |
)"));
}

}  // namespace

namespace {
// A tableswitch at pc 1 and a lookupswitch at pc 24, a negative key and
// target among them: each offset with its key and the pc it leads to.
const std::vector<std::uint8_t> switchesCode = {
    0x1B,                                            // 0: iload_1
    0xAA, 0x00, 0x00,                                // 1: tableswitch, padding
    0x00, 0x00, 0x00, 0x14,                          // default +20
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,  // low 1, high 2
    0x00, 0x00, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF,  // 1: +10, 2: -1
    0xAB, 0x00, 0x00, 0x00,                          // 24: lookupswitch, padding
    0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x01,  // default +20, one pair
    0xFF, 0xFF, 0xFF, 0xFB, 0x00, 0x00, 0x00, 0x0C,  // -5: +12
    0xB1,                                            // 44: return
};

TEST(CurrentInstructions, SwitchOffsetsShowTheirKeyAndTarget)
{
    const std::vector<std::vector<std::uint8_t>> attributes = {fixture::codeAttribute(switchesCode)};
    const fixture::MethodRun method = fixture::runMethod(attributes, false, Reading::Current);
    EXPECT_EQ(instructionLines(method.attributes, false), golden(R"(
00000000 1B               iload_1             // LocalVar_1
00000001 AA0000           tableswitch       |
      00000014            // default              20  default: 21
      00000001            // low                   1
      00000002            // high                  2

      0000000A            // offset               10  1: 11

      FFFFFFFF            // offset               -1  2: 0
                                            |
00000018 AB000000         lookupswitch      |
      00000014            // default              20  default: 44
      00000001            // no of pairs           1

      FFFFFFFB            // match                -5
      0000000C            // offset               12  -5: 36
                                            |
0000002C B1               return            |
)"));
    EXPECT_EQ(method.run.code, bytesAsString(fixture::methodClass(attributes)));
}
}  // namespace

namespace {
// The bytes a braced line shows where they are not what their absence
// stands for: a switch's padding, invokeinterface's fourth byte, an unnamed
// opcode, what is left of a cut-off instruction; the flat lines, whose bytes
// column holds them, stay as they were.
TEST(CurrentInstructions, BracedLinesShowTheBytesTheirMnemonicsDoNotTell)
{
    const std::vector<std::uint8_t> code = {
        0x00,                                            // 0: nop
        0xAA, 0x01, 0x00,                                // 1: tableswitch, padding not zero
        0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00,  // default +20, low 0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A,  // high 0, 0: +10
        0xB9, 0x00, 0x0D, 0x01, 0x05,                    // 20: invokeinterface, fourth byte 5
        0xCB,                                            // 25: no instruction
        0xA7, 0x00,                                      // 26: goto, cut off
    };
    const std::vector<std::vector<std::uint8_t>> attributes = {fixture::codeAttribute(code)};
    const fixture::MethodRun braced = fixture::runMethod(attributes, true, Reading::Current);
    EXPECT_EQ(instructionLines(braced.attributes, true), golden(R"(
                          nop               |
                          tableswitch       0x0100
                          // default              20  default: 21
                          // low                   0
                          // high                  0

                          // offset               10  0: 11
                                            |
                          invokeinterface   0x000D  // a/B.m  Signature: ()V, nargs = 1, 0x05
                          ---               0xCB
                          goto              0x00 ? <--
)"));
    const fixture::MethodRun flat = fixture::runMethod(attributes, false, Reading::Current);
    EXPECT_EQ(instructionLines(flat.attributes, false), golden(R"(
00000000 00               nop               |
00000001 AA0100           tableswitch       |
      00000014            // default              20  default: 21
      00000000            // low                   0
      00000000            // high                  0

      0000000A            // offset               10  0: 11
                                            |
00000014 B9000D0105       invokeinterface   0x000D  // a/B.m  Signature: ()V, nargs = 1
00000019 CB               ---               |
0000001A A700             goto              ? <--
)"));
    EXPECT_EQ(braced.run.code, bytesAsString(fixture::methodClass(attributes)));
}
}  // namespace
