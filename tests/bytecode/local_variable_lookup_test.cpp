// Local variables are named by slot and pc from the last "LocalVariableTable"
// of the method's code.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {

using namespace fixture;

const std::string missingLocalReport =
    "LocalVariableTableAttribute - illegal impl (or obfuscated code) - looking for local variable in empty entry\n"
    "Search for '? <--' in output to find location\n\n";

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
    EXPECT_EQ(instructionLines(method.attributes, true), golden(R"(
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

// Slot numbers spread far apart are found by search rather than by a table
// of every number up to the highest.
TEST(LocalVariableLookup, SparseSlotNumbers)
{
    MethodRun method = runMethod(
        {codeAttribute({0xC4, 0xEA, 0x15, 0x60, 0x15, 0x07, 0xC4, 0x10, 0x15, 0x00, 0xB1},
                       {localVariableTable({{0, 11, NameX, SigI, 0xEA60}, {0, 11, NameY, SigI, 7},
                                            {0, 11, NameThis, SigThis, 0x1000}})})},
        true);
    for (const char* line : {"iload             WIDE:0xEA60  // x\n", "iload             0x0007  // y\n",
                             "iload             WIDE:0x1000  // this\n"})
        EXPECT_NE(method.attributes.find(line), std::string::npos) << line << method.attributes;
}

// Without a table the names are made up from the number, wide ones too.
TEST(LocalVariableLookup, MadeUpNamesWithoutATable)
{
    MethodRun method = runMethod({codeAttribute({0x2D, 0x19, 0xFF, 0xC4, 0xFF, 0x36, 0xFF, 0xB1})}, true);
    EXPECT_EQ(instructionLines(method.attributes, true), golden(R"(
                          aload_3             // LocalVar_3
                          aload             0x00FF  // LocalVar_255
                          istore            WIDE:0xFFFF  // LocalVar_65535
                          return            |
)"));
}

// Random tables against the rule itself, for every slot at every pc: the
// first entry of the slot in table order whose range covers the pc, else the
// slot's first entry. Slot 3 gets many short ranges, so that its answer
// changes many times between two of its lookups.
TEST(LocalVariableLookup, RandomTablesFollowTheRule)
{
    const std::uint16_t names[] = {NameX, NameY, NameF, NameM, NameC, NameThis};
    const char* const texts[] = {"x", "y", "f", "m", "C", "this"};
    std::mt19937 random(12345);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint16_t>(random() % n); };
    for (int round = 0; round < 40; ++round) {
        std::vector<LocalVariable> entries;
        std::vector<int> nameOf;
        const int count = 1 + below(round < 20 ? 6 : 40);
        for (int i = 0; i < count; ++i) {
            const std::uint16_t slot = below(5);
            const std::uint16_t name = below(6);
            const std::uint16_t length = slot == 3 ? 1 + below(3) : below(40);
            entries.push_back({below(120), length, names[name], SigI, slot});
            nameOf.push_back(name);
        }
        // iload of slots 0 to 4 in turn, slot 3 only now and then.
        std::vector<std::uint8_t> code;
        std::vector<std::string> expected;
        for (std::uint32_t pc = 0; pc < 160; pc += 2) {
            const std::uint32_t turn = (pc / 2) % 5;
            const std::uint16_t slot = static_cast<std::uint16_t>(pc % 40 == 0 ? 3 : turn == 3 ? 4 : turn);
            code.insert(code.end(), {0x15, static_cast<std::uint8_t>(slot)});
            std::string answer = "mean_local_name ? <--";
            int first = -1;
            for (std::size_t i = 0; i < entries.size() && answer.starts_with("mean"); ++i) {
                if (entries[i].slot != slot)
                    continue;
                if (first < 0)
                    first = static_cast<int>(i);
                const std::uint32_t start = entries[i].start_pc;
                if (start <= pc && pc < start + entries[i].length)
                    answer = texts[nameOf[i]];
            }
            if (answer.starts_with("mean") && first >= 0)
                answer = texts[nameOf[static_cast<std::size_t>(first)]];
            expected.push_back(answer);
        }
        code.push_back(0xB1);

        MethodRun method = runMethod({codeAttribute(code, {localVariableTable(entries)})}, false);
        std::vector<std::string> listed;
        std::istringstream lines(method.attributes);
        for (std::string line; std::getline(lines, line);)
            if (line.find("iload ") != std::string::npos)
                listed.push_back(line.substr(line.find("  // ") + 5));
        EXPECT_EQ(listed, expected) << "round " << round;
    }
}

}  // namespace
