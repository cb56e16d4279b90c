// In the current reading a local is named only by an entry that covers the
// pc, or for a store by the entry that starts right after it; any other local
// is shown by its number alone, without the marker or a report. The early
// reading keeps its own rule.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <sstream>

#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {

using namespace fixture;

// Checks which name a local variable gets when a method has a LocalVariableTable, setting the
// current reading against the early one. The fixed cases run one class through both readings and
// compare the lines and the console, where this report is expected just for early lookups of a
// slot that has no entry. The wide and random tests then stay with the current reading, the random
// one working out each answer from the table with its own plain search. In these tests pc is the
// offset of the instruction, a range includes its start but not its end, and table order decides
// between several matches.
const std::string missingLocalReport =
    "LocalVariableTableAttribute - illegal impl (or obfuscated code) - looking for local variable in empty entry\n"
    "Search for '? <--' in output to find location\n\n";

// One method and its table with the outcome in each reading. The members are filled by position,
// so current and early must not change places.
struct NameCase {
    const char* name;
    std::vector<std::uint8_t> code;   // ends with return
    std::vector<LocalVariable> table;
    // The text has no indent before its first line and no newline at its end, since the test adds
    // both. A case with two instructions before the return writes the second line with its own 26
    // blanks.
    const char* current;   // the instruction's braced line, from the value column on
    const char* early;     // the same in the early reading
    // True where the slot has no entry at all. An entry that merely fails to cover the pc still
    // gives the early reading a name, so nothing is reported.
    bool earlyReports;
};
// Puts the case name into failure messages in place of the object's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// Ties the parameterized test to its list of cases and needs no state of its own.
class LocalNameRule : public testing::TestWithParam<NameCase> {};

TEST_P(LocalNameRule, InEachReading)
{
    const NameCase& c = GetParam();
    const std::vector<std::vector<std::uint8_t>> attributes = {codeAttribute(c.code, {localVariableTable(c.table)})};
    const std::string indent(26, ' '), returnLine = indent + "return            \n";
    MethodRun current = runMethod(attributes, true, Reading::Current);
    EXPECT_EQ(instructionLines(current.attributes, true), indent + golden(c.current) + "\n" + returnLine);
    EXPECT_EQ(current.run.console, "");
    MethodRun early = runMethod(attributes, true, Reading::Early);
    EXPECT_EQ(instructionLines(early.attributes, true), indent + golden(c.early) + "\n" + returnLine);
    EXPECT_EQ(early.run.console, c.earlyReports ? missingLocalReport : "");
}

// Several cases sit on a boundary. A one-byte store at 0 takes a name that starts at 1, and a
// two-byte store one that starts at 2, but a one-byte store before a start at 2 gets none. A
// covering entry wins over one that starts right after the store, even when the latter comes first
// in the table. An iinc at 0 with an entry starting at 3 stays unnamed, because it also reads the
// old value and so does not count as a store.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalNameRule,
    testing::Values(
        NameCase{"Covered", {0x1B, 0xB1}, {{0, 2, NameX, SigI, 1}},
                 "iload_1             // x", "iload_1             // x", false},
        NameCase{"TwoCoverTheFirstInTheTableNames", {0x15, 0x04, 0xB1},
                 {{1, 2, NameY, SigI, 4}, {0, 3, NameF, SigI, 4}, {0, 3, NameC, SigI, 4}},
                 "iload             0x0004  // f", "iload             0x0004  // f", false},
        NameCase{"LoadBeforeTheStart", {0x1B, 0xB1}, {{1, 1, NameX, SigI, 1}},
                 "iload_1           |", "iload_1             // x", false},
        NameCase{"LoadAfterTheEnd", {0x00, 0x1B, 0xB1}, {{0, 1, NameX, SigI, 1}},
                 "nop               |\n                          iload_1           |",
                 "nop               |\n                          iload_1             // x", false},
        NameCase{"StoreRightBeforeTheStart", {0x3C, 0xB1}, {{1, 1, NameX, SigI, 1}},
                 "istore_1            // x", "istore_1            // x", false},
        NameCase{"StoreWithIndexRightBeforeTheStart", {0x3A, 0x05, 0xB1},
                 {{0, 3, NameY, SigI, 4}, {2, 1, NameThis, SigThis, 5}},
                 "astore            0x0005  // this", "astore            0x0005  // this", false},
        NameCase{"StoreBeforeALaterStart", {0x3C, 0x00, 0xB1}, {{2, 1, NameX, SigI, 1}},
                 "istore_1          |\n                          nop               |",
                 "istore_1            // x\n                          nop               |", false},
        NameCase{"StoreCoveredNamesByTheCoveringEntry", {0x3C, 0xB1},
                 {{1, 1, NameY, SigI, 1}, {0, 1, NameX, SigI, 1}},
                 "istore_1            // x", "istore_1            // x", false},
        NameCase{"StoreBeforeTwoStartsTheFirstInTheTableNames", {0x4B, 0xB1},
                 {{1, 1, NameY, SigI, 0}, {1, 1, NameThis, SigThis, 0}},
                 "astore_0            // y", "astore_0            // y", false},
        NameCase{"StoreBeforeAStartOfAnotherSlot", {0x3C, 0xB1}, {{1, 1, NameX, SigI, 2}},
                 "istore_1          |", "istore_1            // mean_local_name ? <--", true},
        NameCase{"IncrementBeforeTheStartIsNoStore", {0x84, 0x01, 0x01, 0xB1}, {{3, 1, NameX, SigI, 1}},
                 "iinc              0x0001,1", "iinc              0x0001 /*x*/,1", false},
        NameCase{"SlotWithoutEntries", {0x84, 0x02, 0xFF, 0xB1}, {{0, 4, NameX, SigI, 1}},
                 "iinc              0x0002,-1", "iinc              0x0002 /*mean_local_name ? <--*/,-1", true},
        NameCase{"LoadOfASlotWithoutEntries", {0x15, 0x07, 0xB1}, {{0, 3, NameX, SigI, 1}},
                 "iload             0x0007", "iload             0x0007  // mean_local_name ? <--", true}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// The wide forms: a store takes the name of the entry that starts after its
// four bytes, iinc_w only a covering one (y starts right after the second).
TEST(CurrentLocalNames, WideForms)
{
    const std::vector<std::vector<std::uint8_t>> attributes = {codeAttribute(
        {0xC4, 0x36, 0x01, 0x2C, 0xC4, 0x84, 0x01, 0x2C, 0x00, 0x01, 0xC4, 0x84, 0x01, 0x2D, 0xFF, 0xFF,
         0xC4, 0x15, 0x01, 0x2D, 0xB1},
        {localVariableTable({{4, 17, NameX, SigI, 300}, {16, 5, NameY, SigI, 301}})})};
    for (bool braced : {false, true}) {
        MethodRun method = runMethod(attributes, braced, Reading::Current);
        EXPECT_EQ(method.run.console, "");
        const std::string expected = braced ? golden(R"(
                          istore_w          0x012C  // x
                          iinc_w            0x012C /*x*/,1
                          iinc_w            0x012D,-1
                          iload_w           0x012D  // y
                          return            |
)")
                                            : golden(R"(
00000000 C436012C         istore_w          0x012C  // x
00000004 C484012C0001     iinc_w            0x012C /*x*/,1
0000000A C484012DFFFF     iinc_w            0x012D,-1
00000010 C415012D         iload_w           0x012D  // y
00000014 B1               return            |
)");
        EXPECT_EQ(instructionLines(method.attributes, braced), expected);
    }
}

// Without a table the names are made up from the number in both readings.
TEST(CurrentLocalNames, MadeUpNamesWithoutATable)
{
    MethodRun method = runMethod({codeAttribute({0x2D, 0xC4, 0x36, 0xFF, 0xFF, 0xB1})}, true, Reading::Current);
    EXPECT_EQ(instructionLines(method.attributes, true), golden(R"(
                          aload_3             // LocalVar_3
                          istore_w          0xFFFF  // LocalVar_65535
                          return            |
)"));
}

// Random tables against the rule itself, loads and stores of slots 0 to 4
// at every other pc: the first covering entry in table order, else for a
// store the first entry of the slot in table order that starts after it,
// else no name.
TEST(CurrentLocalNames, RandomTablesFollowTheRule)
{
    const std::uint16_t names[] = {NameX, NameY, NameF, NameM, NameC, NameThis};
    const char* const texts[] = {"x", "y", "f", "m", "C", "this"};
    std::mt19937 random(54321);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint16_t>(random() % n); };
    for (int round = 0; round < 40; ++round) {
        std::vector<LocalVariable> entries;
        std::vector<int> nameOf;
        const int count = 1 + below(round < 20 ? 6 : 40);
        for (int i = 0; i < count; ++i) {
            const std::uint16_t name = below(6);
            // Even starts, so that many fall right after a two-byte store.
            entries.push_back({static_cast<std::uint16_t>(2 * below(60)), below(12), names[name], SigI, below(5)});
            nameOf.push_back(name);
        }
        std::vector<std::uint8_t> code;
        std::vector<std::string> expected;
        for (std::uint32_t pc = 0; pc < 120; pc += 2) {
            const auto slot = static_cast<std::uint8_t>(below(5));
            const bool store = below(2) == 1;
            code.insert(code.end(), {static_cast<std::uint8_t>(store ? 0x36 : 0x15), slot});
            std::string answer;
            for (std::size_t i = 0; i < entries.size() && answer.empty(); ++i)
                if (entries[i].slot == slot && entries[i].start_pc <= pc && pc < entries[i].start_pc + entries[i].length)
                    answer = texts[nameOf[i]];
            for (std::size_t i = 0; i < entries.size() && answer.empty() && store; ++i)
                if (entries[i].slot == slot && entries[i].start_pc == pc + 2)
                    answer = texts[nameOf[i]];
            expected.push_back(answer);
        }
        code.push_back(0xB1);

        MethodRun method = runMethod({codeAttribute(code, {localVariableTable(entries)})}, false, Reading::Current);
        EXPECT_EQ(method.run.console, "") << "round " << round;
        std::vector<std::string> listed;
        std::istringstream lines(method.attributes);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("iload ") == std::string::npos && line.find("istore ") == std::string::npos)
                continue;
            const std::size_t comment = line.find("  // ");
            listed.push_back(comment == std::string::npos ? "" : line.substr(comment + 5));
        }
        EXPECT_EQ(listed, expected) << "round " << round;
    }
}

}  // namespace
