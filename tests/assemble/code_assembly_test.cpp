// The instructions of a Code attribute read back from their listing lines,
// braced and flat, and the round trip of every method's code through the
// listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assemble/CodeAssembly.h"
#include "support/CodeRoundTrip.h"
#include "support/Files.h"
#include "support/ListingText.h"
#include "support/MethodFixture.h"

using namespace assemble;

namespace {
using Bytes = std::vector<std::uint8_t>;

// A braced instruction line as the listing writes it: the mnemonic at the
// value column, the operands at the comment column (column 45 from 1).
std::string braced(std::string_view mnemonic, std::string_view operands = {})
{
    // The 26 blanks put the mnemonic at column 27, where the fault cases expect an unknown
    // mnemonic.
    std::string line(26, ' ');
    line += mnemonic;
    // At least one blank follows the mnemonic, and a line without operands keeps its trailing
    // blanks. "return" is padded to 44 characters, so operands, or the end of the line, stand at
    // column 45. A mnemonic of 18 characters or more would push them further right.
    line.resize(std::max<std::size_t>(line.size() + 1, 44), ' ');
    return line += operands;
}
// A switch's braced value line.
std::string value(std::string_view label, std::string_view number)
{
    std::string line = std::string(26, ' ') + std::string(label);
    line.resize(44, ' ');
    return line += number;
}
// A switch ends with a blank line. The cases use this one of 44 blanks and also an empty one, and
// both must be taken.
const std::string switchEnd(44, ' ');

// The last text gets a line end too, so that each text is a whole line; no texts at all give an
// empty listing, as the case EmptyCode needs.
std::string joined(const std::vector<std::string>& texts)
{
    std::string text;
    for (const std::string& line : texts)
        text += line + "\n";
    return text;
}

Bytes assembled(const std::vector<std::string>& texts, bool style)
{
    const std::string text = joined(texts);
    ListingLines lines(text);
    return assembleCode(lines, style);
}

// One listing and the bytes it must give, for the braced and the flat suite. The name becomes part
// of the test's name, so it must be unique within its suite and hold only letters, digits and
// underscores.
struct LinesCase {
    const char* name;
    std::vector<std::string> lines;
    Bytes code;
};
// Found by GoogleTest through the type's namespace; without it a failure would print the parameter
// as raw bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class BracedLines : public testing::TestWithParam<LinesCase> {};
// Numbers come from the operands even where the comment disagrees: sipush shows 0x03E8 with the
// comment 7 and must give 0x03 0xE8. An invokeinterface is the exception, its argument count
// standing after the "//": the last ", nargs = " counts, so 2 and not the 9 inside the signature.
TEST_P(BracedLines, GiveTheBytesTheyShow)
{
    // In a branch, $ stands for the byte after the opcode, so the stored offset is one more than
    // the distance shown: "$ + 4" gives 0x0005, "$ - 1" gives 0x0000 and "$ - 32769" gives 0x8000,
    // the lowest offset of two bytes.
    EXPECT_EQ(assembled(GetParam().lines, true), GetParam().code);
}

// One case for each operand format; names and other comments are whatever
// the pool held, and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Formats, BracedLines,
    testing::Values(
        LinesCase{"NoOperands", {braced("return"), braced("i2b", "")}, {0xB1, 0x91}},
        LinesCase{"ImplicitLocal", {braced("aload_0", "  // this"), braced("istore_3")}, {0x2A, 0x3E}},
        LinesCase{"Immediates", {braced("bipush", "0xF6  // -10"), braced("sipush", "0x03E8  // 7")},
                  {0x10, 0xF6, 0x11, 0x03, 0xE8}},
        LinesCase{"LocalIndex", {braced("iload", "0x0005  // x"), braced("ret", "0x00FF")}, {0x15, 0x05, 0xA9, 0xFF}},
        LinesCase{"WideForms",
                  {braced("iload_w", "0x012C  // LocalVar_300"), braced("ret_w", "0x0002"),
                   braced("iinc_w", "0xFFFF /*LocalVar_65535*/,-32768")},
                  {0xC4, 0x15, 0x01, 0x2C, 0xC4, 0xA9, 0x00, 0x02, 0xC4, 0x84, 0xFF, 0xFF, 0x80, 0x00}},
        LinesCase{"Increments",
                  {braced("iinc", "0x0001 /*i*/,-1"), braced("iinc", "0x0002,5"),
                   braced("iinc", "0x0003 /*a*/,b */, 7*/,127")},
                  {0x84, 0x01, 0xFF, 0x84, 0x02, 0x05, 0x84, 0x03, 0x7F}},
        LinesCase{"PoolIndexes",
                  {braced("ldc", "0x0010  // Integer: 42"), braced("ldc_w", "0x0011  // String: hi"),
                   braced("new", "0x0003  // a/B"), braced("getfield", "0x000C // a/B.f  Signature: I")},
                  {0x12, 0x10, 0x13, 0x00, 0x11, 0xBB, 0x00, 0x03, 0xB4, 0x00, 0x0C}},
        LinesCase{"Dimensions", {braced("multianewarray", "0x000E [2]  // [[I")}, {0xC5, 0x00, 0x0E, 0x02}},
        LinesCase{"InterfaceCalls",
                  {braced("invokeinterface", "0x000D  // a/B.m  Signature: ()V, nargs = 1"),
                   braced("invokeinterface", "0x000D  // a/B.m  Signature: (, nargs = 9, 0x01)V, nargs = 2, 0x05")},
                  {0xB9, 0x00, 0x0D, 0x01, 0x00, 0xB9, 0x00, 0x0D, 0x02, 0x05}},
        LinesCase{"DynamicCalls",
                  {braced("invokedynamic", "0x0008 // #0:m  Signature: ()V"),
                   braced("invokedynamic", "0x0008, 0x0100 ? <-- // #0:m  Signature: ()V"),
                   braced("invokedynamic", "0x0000 // ? <--:? <--  Signature: ? <--"),
                   // Text of the pool's that looks like the bytes is only the comment's.
                   braced("invokedynamic", "0x0008 // #0:m  Signature: ()V, 0x0001 ? <--")},
                  {0xBA, 0x00, 0x08, 0x00, 0x00, 0xBA, 0x00, 0x08, 0x01, 0x00, 0xBA, 0x00, 0x00, 0x00, 0x00,
                   0xBA, 0x00, 0x08, 0x00, 0x00}},
        LinesCase{"Branches",
                  {braced("goto", "$ + 4"), braced("goto", "$ - 1"), braced("ifnull", "$ - 32769"),
                   braced("goto_w", "$ + 69999")},
                  {0xA7, 0x00, 0x05, 0xA7, 0x00, 0x00, 0xC6, 0x80, 0x00, 0xC8, 0x00, 0x01, 0x11, 0x70}},
        LinesCase{"ArrayTypes", {braced("newarray", "boolean"), braced("newarray", "- unknown type- [12]")},
                  {0xBC, 0x04, 0xBC, 0x0C}},
        LinesCase{"UnnamedOpcode", {braced("---", "0xD1"), braced("---", "0xCB")}, {0xD1, 0xCB}},
        LinesCase{"LoneWidePrefix", {braced("wide", "? <--"), braced("bipush", "0x05  // 5")}, {0xC4, 0x10, 0x05}},
        LinesCase{"CutOff", {braced("nop"), braced("istore_w", "0x01 ? <--")}, {0x00, 0xC4, 0x36, 0x01}},
        LinesCase{"CutOffAtItsOpcode", {braced("goto", "? <--")}, {0xA7}},
        LinesCase{"CutOffWidePrefix", {braced("wide", "? <--")}, {0xC4}},
        LinesCase{"CutOffSwitch", {braced("nop"), braced("lookupswitch", "0x0000000000 ? <--")},
                  {0x00, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x00}},
        // At pc 1: two bytes of padding; the keys and targets are comments.
        LinesCase{"TableSwitch",
                  {braced("iload_1", "  // k"), braced("tableswitch"), value("// default", "      20  default: 9"),
                   value("// low", "       1"), value("// high", "       2"), "", value("// offset", "      10  1: 99"),
                   "", value("// offset", "      -1  2: 0"), switchEnd, braced("return")},
                  {0x1B, 0xAA, 0x00, 0x00, 0, 0, 0, 0x14, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF,
                   0xB1}},
        LinesCase{"LookupSwitchWithPadding",
                  {braced("lookupswitch", "0x010203"), value("// default", "     -20"),
                   value("// no of pairs", "       1"), "", value("// match", "  -70000"),
                   value("// offset", "      12  -70000: 12"), switchEnd},
                  {0xAB, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xEC, 0, 0, 0, 1, 0xFF, 0xFE, 0xEE, 0x90, 0, 0, 0, 0x0C}},
        // No entries when high is below low, or the pair count is not positive.
        LinesCase{"EmptySwitches",
                  {braced("nop"), braced("nop"), braced("nop"), braced("tableswitch"), value("// default", "0"),
                   value("// low", "5"), value("// high", "4"), switchEnd, braced("lookupswitch"),
                   value("// default", "0"), value("// no of pairs", "-1"), ""},
                  {0, 0, 0, 0xAA, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 4, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                   0xFF}},
        LinesCase{"EmptyCode", {}, {}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

class FlatLines : public testing::TestWithParam<LinesCase> {};
// A flat switch spreads its bytes over several lines: AA000000 is the opcode with 3 bytes of
// padding, and each indented line of 8 digits adds 4 bytes. In the case TableSwitch the bytes of
// low and high are both 1, which makes one offset line follow.
TEST_P(FlatLines, GiveTheirBytesColumn)
{
    const std::string text = joined(GetParam().lines);
    ListingLines lines(text);
    EXPECT_EQ(assembleCode(lines, false), GetParam().code);
    // The flat reader can stop at a line of another kind without a fault, so equal bytes do not
    // prove that it took every line. A null peek does, the blank line that ends a switch included.
    EXPECT_EQ(lines.peekLine(), nullptr);
}

// What follows the bytes is comment: the mnemonic and operands of a flat
// line change nothing; nor does the offset, which the bytes determine.
INSTANTIATE_TEST_SUITE_P(
    Formats, FlatLines,
    testing::Values(
        LinesCase{"Instructions",
                  {"00000000 2A               aload_0             // this",
                   "00000001 1005             bipush            0x07  // 7",
                   "00000099 C4840005FF38     iinc_w            0x0005 /*x*/,-200", "00000009 B1"},
                  {0x2A, 0x10, 0x05, 0xC4, 0x84, 0x00, 0x05, 0xFF, 0x38, 0xB1}},
        LinesCase{"CutOffAndUnnamed",
                  {"00000000 D1               ---               ", "00000001 BA000800         invokedynamic     ? <--"},
                  {0xD1, 0xBA, 0x00, 0x08, 0x00}},
        LinesCase{"TableSwitch",
                  {"00000000 AA000000         tableswitch       ", "      00000014            // default     20",
                   "      00000001            // low                   1",
                   "      00000001            // high                  1", "",
                   "      FFFFFFFF            // offset               -1  1: -1", switchEnd},
                  {0xAA, 0, 0, 0, 0, 0, 0, 0x14, 0, 0, 0, 1, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        LinesCase{"LookupSwitch",
                  {"00000000 00               nop", "00000001 AB0000           lookupswitch", "      00000029",
                   "      00000001", "", "      FFFEEE90            // match            -70000",
                   "      00000027            // offset               39  -70000: 40", ""},
                  {0x00, 0xAB, 0, 0, 0, 0, 0, 0x29, 0, 0, 0, 1, 0xFF, 0xFE, 0xEE, 0x90, 0, 0, 0, 0x27}},
        // Cut off after its padding: its line is the last, and no values follow.
        LinesCase{"SwitchCutOffAfterItsPadding", {"00000000 00 nop", "00000001 AA0000           tableswitch ? <--"},
                  {0x00, 0xAA, 0x00, 0x00}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// The flat code's lines end where the exception table's begin.
TEST(FlatCodeLines, EndAtTheFirstLineOfAnotherKind)
{
    // The sixth line belongs to another table and the seventh looks like an instruction again, so
    // a reader that skipped the foreign line and went on would take one byte too many.
    const std::vector<std::string> texts = {
        "00000000 AB000000         lookupswitch", "      00000014            // default              20",
        "      00000000            // no of pairs           0", switchEnd, "00000014 B1               return",
        "    excep_length          0x0000", "00000000 B1"};
    const std::string text = joined(texts);
    ListingLines lines(text);
    // The head gives the opcode and 3 bytes of padding, the two values 4 bytes each and the return
    // 1: 4 + 8 + 1 = 13.
    EXPECT_EQ(assembleCode(lines, false).size(), 13u);
    ASSERT_NE(lines.peekLine(), nullptr);
    EXPECT_EQ(lines.peekLine()->number, 6u);
    // Called again at the same line, the reader takes nothing and gives empty code; flat code
    // without an instruction is not a fault.
    EXPECT_TRUE(assembleCode(lines, false).empty());
    EXPECT_EQ(lines.peekLine()->number, 6u);
}

struct FaultCase {
    const char* name;
    bool braced;
    std::vector<std::string> lines;
    std::uint32_t line, column;
    std::string what;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class CodeFaults : public testing::TestWithParam<FaultCase> {};
TEST_P(CodeFaults, AreToldAtTheirLineAndColumn)
{
    const FaultCase& c = GetParam();
    try {
        // The bytes are dropped, since a case passes only if this throws a TextFault; an exception
        // of another type fails the test.
        assembled(c.lines, c.braced);
        FAIL() << "no fault";
    } catch (const TextFault& fault) {
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(fault.column, c.column);
        EXPECT_EQ(fault.what, c.what);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodeFaults,
    testing::Values(
        FaultCase{"UnknownMnemonic", true, {braced("nop"), braced("foo", "0x01")}, 2, 27, "unknown mnemonic \"foo\""},
        FaultCase{"EarlyMnemonic", true, {braced("invokenonvirtual", "0x0001")}, 1, 27,
                  "unknown mnemonic \"invokenonvirtual\""},
        FaultCase{"BlankLine", true, {braced("nop"), "   "}, 2, 4, "expected an instruction"},
        FaultCase{"ByteTooLarge", true, {braced("bipush", "0x10000")}, 1, 45,
                  "a value that does not fit its operand (0x10000 in a u1)"},
        FaultCase{"NegativeIndex", true, {braced("ldc", "-1")}, 1, 45,
                  "a value that does not fit its operand (-1 in a u1)"},
        FaultCase{"NoNumber", true, {braced("new", "a/B")}, 1, 45, "expected a number"},
        FaultCase{"TextAfterOperands", true, {braced("sipush", "0x0001 2")}, 1, 52, "unexpected text after the operands"},
        FaultCase{"OperandsOfNone", true, {braced("return", "0x00")}, 1, 45, "unexpected text after the operands"},
        FaultCase{"IncrementTooLarge", true, {braced("iinc", "0x0001,128")}, 1, 52,
                  "a value that does not fit its operand (128 in an s1)"},
        FaultCase{"IncrementWithoutComma", true, {braced("iinc", "0x0001 /*x*/")}, 1, 57,
                  "expected \",\" and the increment"},
        FaultCase{"BranchTooFar", true, {braced("goto", "$ + 32767")}, 1, 45,
                  "a value that does not fit its operand ($ + 32767 in an s2)"},
        FaultCase{"BranchWithoutSign", true, {braced("goto", "$ 4")}, 1, 47, "expected \"+\" or \"-\" and a distance"},
        FaultCase{"UnknownArrayType", true, {braced("newarray", "float2")}, 1, 45, "expected an array type"},
        FaultCase{"DimensionsWithoutIndex", true, {braced("multianewarray", "[[I [2]")}, 1, 45, "expected a number"},
        FaultCase{"NoArgumentCount", true, {braced("invokeinterface", "0x000D  // a/B.m  Signature: ()V")}, 1, 77,
                  "expected \", nargs = \" and the argument count"},
        FaultCase{"NamedOpcodeAsUnnamed", true, {braced("---", "0xB1")}, 1, 45,
                  "an opcode that names an instruction (\"return\")"},
        FaultCase{"WideWithoutMarker", true, {braced("wide")}, 1, 45,
                  "expected the marker: a wide prefix stands alone only before an opcode it cannot widen"},
        FaultCase{"WideBeforeWhatItWidens", true, {braced("wide", "? <--"), braced("iload", "0x0001")}, 2, 1,
                  "an opcode that the wide prefix before it widens: the prefix is its wide form's"},
        FaultCase{"CutOffBeforeTheEnd", true, {braced("goto", "? <--"), braced("return")}, 2, 1,
                  "expected the end of the code after an instruction it cuts off"},
        FaultCase{"PaddingOfTheWrongSize", true, {braced("tableswitch", "0x01")}, 1, 47,
                  "expected the switch's 3 bytes of padding"},
        FaultCase{"SwitchValuesMissing", true, {braced("tableswitch"), value("// default", "0")}, 3, 0,
                  "expected a switch's \"// low\" line before the end of the code"},
        FaultCase{"SwitchValueOfAnotherLabel", true,
                  {braced("lookupswitch"), value("// default", "0"), value("// low", "0")}, 3, 27,
                  "expected a switch's \"// no of pairs\" line"},
        FaultCase{"SwitchValueTooLarge", true, {braced("tableswitch"), value("// default", "2147483648")}, 2, 45,
                  "a value that does not fit its operand (2147483648 in an s4)"},
        FaultCase{"SwitchWithoutItsEndLine", true,
                  {braced("tableswitch"), value("// default", "0"), value("// low", "0"), value("// high", "-1"),
                   braced("return")},
                  5, 1, "expected the blank line that ends a switch"},
        // A count the lines do not hold fails at their end, having made no room for it.
        FaultCase{"MoreOffsetsThanLines", true,
                  {braced("tableswitch"), value("// default", "0"), value("// low", "-2147483648"),
                   value("// high", "2147483647"), "", value("// offset", "0")},
                  7, 0, "expected an empty line before a switch's offset before the end of the code"},
        FaultCase{"FlatWithoutOffset", false, {"00000000 00", "", "00000001 00"}, 2, 1,
                  "expected an instruction line: its offset in 8 hexadecimal digits at column 0"},
        FaultCase{"FlatOddDigits", false, {"00000000 2A3  aload_0"}, 1, 10,
                  "expected the instruction's bytes in hexadecimal digits"},
        FaultCase{"FlatNoBytes", false, {"00000000"}, 1, 9, "expected the instruction's bytes in hexadecimal digits"},
        FaultCase{"FlatValueAfterAnInstruction", false, {"00000000 00", "      00000014"}, 2, 1,
                  "expected an instruction line: a switch's values follow only its head"},
        FaultCase{"FlatShortValue", false,
                  {"00000000 AA000000 tableswitch", "      00000014", "      000001", "      00000001"}, 3, 7,
                  "expected a switch's value: 4 bytes in 8 hexadecimal digits, indented"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The bytes of methods listed and assembled again, by the engine's own
// listing of them in the current reading.
void expectRoundTrip(const roundtrip::Counts& counts)
{
    // The text is built only when the check fails, since GoogleTest evaluates what is streamed
    // only then. It lists the failures kept in counts, one to a line.
    EXPECT_EQ(counts.failures, 0u) << [&] {
        std::string text;
        for (const std::string& failure : counts.firstFailures)
            text += failure + "\n";
        return text;
    }();
}

TEST(CodeRoundTrip, EveryMethodOfTheSamples)
{
    roundtrip::Counts counts;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TUMBEX_SOURCE_DIR) + "/samples")) {
        if (entry.path().extension() != ".class")
            continue;
        const std::string path = entry.path().string();
        roundtrip::roundTripClass(readFileBytes(path), path, counts);
    }
    // Guards against a pass with nothing tested: no classes found would mean no failures either.
    EXPECT_GE(counts.methods, 10u);
    expectRoundTrip(counts);
}

// Code of every opcode, each followed by bytes that make every operand
// format and switch, then cut at every length: the damaged forms as well.
TEST(CodeRoundTrip, EveryOpcodeAndEveryCut)
{
    const std::vector<std::uint8_t> classBytes = fixture::methodClass({});
    ParsedClass parsed(classBytes, Reading::Current);
    Bytes code;
    // Four bytes are enough for the widest operands of a fixed size. An opcode that takes fewer
    // leaves the rest to be read as instructions: after 0x10 (bipush) has taken 0x00, the bytes
    // 0x0E, 0x02 and 0x00 are dconst_0, iconst_m1 and nop, so the next opcode is not swallowed as
    // an operand.
    for (int opcode = 0; opcode < 256; ++opcode) {
        code.push_back(static_cast<std::uint8_t>(opcode));
        if (opcode == 0xAA || opcode == 0xAB)   // padding, and no entries
            code.insert(code.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        else
            code.insert(code.end(), {0x00, 0x0E, 0x02, 0x00});
    }
    // The first holds local 300 (0x012C) and increment 1000 (0x03E8), both too large for the short
    // form. All are joined to the same code, and a switch is padded to a multiple of 4 from the
    // code's start, so bytes put in before a switch change how it is read.
    const std::vector<Bytes> extra = {
        {0xC4, 0x84, 0x01, 0x2C, 0x03, 0xE8},                              // iinc_w
        {0xC4, 0x10, 0x05},                                                // a lone wide
        {0x00, 0xAA, 0x01, 0x00, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFD},
        {0xAB, 0x00, 0x01, 0x00, 0, 0, 0, 9, 0, 0, 0, 1, 0x80, 0, 0, 0, 0, 0, 0, 3},
        {0xB9, 0x00, 0x0D, 0x01, 0x07},                                    // invokeinterface's fourth byte
        {0xBA, 0x00, 0x08, 0x00, 0xFF},
    };
    for (const Bytes& more : extra)
        code.insert(code.end(), more.begin(), more.end());
    // Runs from 0, the empty code, to the whole code of 1367 bytes, each length in both styles.
    // The work grows with the square of the length, so added bytes cost more than they seem to.
    for (std::size_t length = 0; length <= code.size(); ++length) {
        const std::span<const std::uint8_t> cut(code.data(), length);
        for (const bool style : {true, false}) {
            try {
                // The expected bytes are the cut ones themselves: an instruction that the cut goes
                // through must come back with just the bytes it has left, neither completed nor
                // dropped.
                EXPECT_EQ(roundtrip::reassembled(cut, &parsed.classFile.constant_pool, style),
                          Bytes(cut.begin(), cut.end()))
                    << length << (style ? " braced" : " flat");
            } catch (const TextFault& fault) {
                ADD_FAILURE() << length << (style ? " braced " : " flat ") << fault.line << ":" << fault.column << ": "
                              << fault.what << "\n"
                              << roundtrip::listCode(cut, &parsed.classFile.constant_pool, style);
                // Stops at the first fault, as longer cuts share the same beginning and could
                // repeat it many times. A mismatch of bytes is reported without stopping.
                return;
            }
        }
    }
}

// Lines cut from a whole class's listing, at its own indent, with names from
// a local variable table that look like the texts around them and hold a
// line end (which the listing escapes).
TEST(CodeRoundTrip, WholeListingWithNamesThatLookLikeOperands)
{
    ClassBuilder b;
    // Pool entries count from 1, so 12 is one more than their number. Entry 5, the variables'
    // name, looks like the end of a comment and an increment of 9. Entry 11, the called method's
    // signature, ends like an argument count of 7 and a fourth byte of 5.
    b.header(12).utf8("Code").utf8("m").utf8("()V").utf8("LocalVariableTable").utf8("a*/,9\n").utf8("I");
    b.classRef(8).utf8("a/B").nameAndType(2, 11).interfaceMethodRef(7, 9).utf8("(I)V, nargs = 7, 0x05");
    b.classInfo(0x0001, 7, 7).u2(0).u2(0).u2(1).member(0x0009, 2, 3, 1);
    ClassBuilder table;
    // Two entries, each from 0 for 11 bytes, the whole code, with name 5 and type 6: the first for
    // slot 0, the second for slot 1, so every local the code uses has the awkward name.
    table.u2(2).u2(0).u2(11).u2(5).u2(6).u2(0).u2(0).u2(11).u2(5).u2(6).u2(1);
    // aload_0, istore_0, iinc of local 1 by 2, invokeinterface of entry 10 with an argument count
    // of 1, and return. A reader misled by the 9, 7 or 5 in the names would give other bytes.
    const Bytes code = {0x2A, 0x3B, 0x84, 0x01, 0x02, 0xB9, 0x00, 0x0A, 0x01, 0x00, 0xB1};
    b.code(1, code, {}, {ClassBuilder().attribute(4, table.bytes()).bytes()}).u2(0);
    for (const bool style : {true, false}) {
        const MemoryRun run = runInMemory(b.bytes(), style, Reading::Current);
        const std::string text = instructionLines(run.listing, style);
        ASSERT_NE(text.find("/*a*/,9\\n*/,2"), std::string::npos) << text;
        ListingLines lines(text);
        EXPECT_EQ(assembleCode(lines, style), code) << text;
    }
}

// The same round trip over every class below the folder that
// TUMBEX_ROUNDTRIP_CLASSES names (skipped when it is not set), with the
// counts on standard output: for example the JDK's classes as jimage
// extracts them, or TUMBEX_KEEP_FIXTURES's folder of every class the tests
// build.
TEST(CodeRoundTrip, EveryClassOfAFolder)
{
    const char* folder = std::getenv("TUMBEX_ROUNDTRIP_CLASSES");
    // GTEST_SKIP() returns from the test, so a null folder never reaches the iterator.
    if (!folder)
        GTEST_SKIP() << "TUMBEX_ROUNDTRIP_CLASSES names no folder";
    roundtrip::Counts counts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // The kind of the entry is tested too, since a folder can also have a name that ends in
        // .class.
        if (entry.is_regular_file() && entry.path().extension() == ".class")
            roundtrip::roundTripClass(readFileBytes(entry.path().string()), entry.path().string(), counts);
    }
    // Printed before the check, so that the counts show for a passing run as well. No least number
    // of methods is asked for here: a folder without classes passes.
    std::printf("classes %zu (unread %zu), methods %zu, code bytes %zu, failures %zu\n", counts.classes,
                counts.unread, counts.methods, counts.bytes, counts.failures);
    expectRoundTrip(counts);
}

}  // namespace
