// Local variables are named by slot and pc from the last "LocalVariableTable"
// of the method's code.
#include <gtest/gtest.h>

#include "bytecode/MethodFixture.h"

namespace {

using namespace fixture;

const std::string missingLocalReport =
    "LocalVariableTableAttribute - illegal impl (or obfuscated code) - looking for local variable in empty entry\n"
    "Search for '? <--' in output to find location\n\n";

// The instruction lines of the first Code attribute in the braced style.
std::string instructionLines(const std::string& attributes)
{
    const std::string open = std::string(16, ' ') + "{\n", close = "\n" + std::string(16, ' ') + "}\n";
    std::size_t first = attributes.find(open) + open.size();
    return attributes.substr(first, attributes.find(close, first) + 1 - first);
}

// Entries out of slot order; a long in slots 1 and 2 (slot 2 has no entry of
// its own); slot 4 reused with disjoint ranges, and one range overlapping.
const std::vector<LocalVariable> table = {
    {0, 20, NameY, SigI, 3},   {0, 20, NameThis, SigThis, 0}, {0, 20, NameX, SigJ, 1},
    {2, 3, NameF, SigI, 4},    {8, 4, NameC, SigI, 4},        {6, 4, NameM, SigI, 4},
};
const std::vector<std::uint8_t> code = {
    0x2A,              // 0  aload_0
    0x1F,              // 1  lload_1
    0x15, 0x04,        // 2  iload 4: f covers 2..4
    0x15, 0x04,        // 4  f
    0x15, 0x04,        // 6  m covers 6..9
    0x15, 0x04,        // 8  C and m cover: C comes first in the table
    0x15, 0x04,        // 10 C covers 8..11
    0x15, 0x04,        // 12 nothing covers: the slot's first entry, f
    0x1D,              // 14 iload_3
    0x1C,              // 15 iload_2: no entry for slot 2
    0x84, 0x02, 0x01,  // 16 iinc 2 by 1: no entry, and no second report
    0xB1,              // 19 return
};

TEST(LocalVariableLookup, BySlotAndPc)
{
    MethodRun method = runMethod({codeAttribute(code, {localVariableTable(table)})}, true);
    EXPECT_EQ(instructionLines(method.attributes), golden(R"(
                          aload_0             // this
                          lload_1             // x
                          iload             0x0004  // f
                          iload             0x0004  // f
                          iload             0x0004  // m
                          iload             0x0004  // C
                          iload             0x0004  // C
                          iload             0x0004  // f
                          iload_3             // y
                          iload_2             // mean_local_name ? <--
                          iinc              0x0002 /*mean_local_name ? <--*/,1
                          return            |
)"));
    EXPECT_EQ(method.run.console, missingLocalReport);
    EXPECT_EQ(method.run.status, 0);
}

// The report is written once per run, across Code attributes; each run
// starts with it pending again.
TEST(LocalVariableLookup, OneReportPerRun)
{
    std::vector<std::vector<std::uint8_t>> attributes = {
        codeAttribute({0x1A, 0xB1}, {localVariableTable({{0, 2, NameX, SigI, 1}})}),
        codeAttribute({0x1B, 0x1A, 0xB1}, {localVariableTable({{0, 3, NameY, SigI, 1}})}),
    };
    for (int run = 0; run < 2; ++run) {
        MethodRun method = runMethod(attributes, false);
        EXPECT_EQ(method.run.console, missingLocalReport);
        EXPECT_NE(method.attributes.find("00000000 1A               iload_0             // mean_local_name ? <--\n"
                                         "00000001 B1 "),
                  std::string::npos);
        EXPECT_NE(method.attributes.find("00000000 1B               iload_1             // y\n"
                                         "00000001 1A               iload_0             // mean_local_name ? <--\n"),
                  std::string::npos);
    }
}

// start_pc + length is not cut to 16 bits: an entry at 0xFFFF of length 2
// covers pc 0xFFFF.
TEST(LocalVariableLookup, RangeEndBeyondSixteenBits)
{
    std::vector<std::uint8_t> longCode(0xFFFF, 0x00);
    longCode.insert(longCode.end(), {0x15, 0x05});
    MethodRun method = runMethod(
        {codeAttribute(longCode, {localVariableTable({{0, 1, NameY, SigI, 5}, {0xFFFF, 2, NameX, SigI, 5}})})}, false);
    EXPECT_NE(method.attributes.find("0000FFFF 1505             iload             0x0005  // x\n"), std::string::npos);
    EXPECT_EQ(method.run.console, "");
}

// Behind a wide prefix the lookup uses the prefix's own offset: x covers
// only pc 1, where the prefix stands, not pc 3 of the widened opcode.
TEST(LocalVariableLookup, WideInstructionIsLookedUpAtThePrefix)
{
    MethodRun method = runMethod(
        {codeAttribute({0x00, 0xC4, 0x00, 0x15, 0x05, 0xB1},
                       {localVariableTable({{0, 1, NameY, SigI, 5}, {1, 1, NameX, SigI, 5}})})},
        true);
    EXPECT_NE(method.attributes.find("iload             WIDE:0x0005  // x\n"), std::string::npos)
        << method.attributes;
}

// Without a table the names are made up from the number, wide ones too.
TEST(LocalVariableLookup, MadeUpNamesWithoutATable)
{
    MethodRun method = runMethod({codeAttribute({0x2D, 0x19, 0xFF, 0xC4, 0xFF, 0x36, 0xFF, 0xB1})}, true);
    EXPECT_EQ(instructionLines(method.attributes), golden(R"(
                          aload_3             // LocalVar_3
                          aload             0x00FF  // LocalVar_255
                          istore            WIDE:0xFFFF  // LocalVar_65535
                          return            |
)"));
}

}  // namespace
