// Inputs that claim far more than they hold, or nest and index more than any
// compiler writes. The run must end with the ordinary texts; the sanitizer
// build checks that nothing is read past the input on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "attributes/AttributeInfo.h"
#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ListingText.h"

namespace {
// Pool: 1 "Code", 2 "m", 3 "()V".
ClassBuilder methodHead(std::uint16_t attributeCount)
{
    ClassBuilder b;
    b.header(4).utf8("Code").utf8("m").utf8("()V").classInfo(0, 0, 0).u2(0).u2(0).u2(1);
    b.member(0, 2, 3, attributeCount);
    return b;
}
}

TEST(ClaimedSizes, LengthsAndCountsBeyondTheInputEndTheParse)
{
    struct Case {
        const char* what;
        ClassBuilder bytes;
    };
    std::vector<Case> cases;
    {
        ClassBuilder b;   // 30 bytes; the name index 0 also draws the lookup report
        b.header(1).classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(1).u2(0).u4(0xFFFFFFFF);
        cases.push_back({"4 GiB class attribute", b});
    }
    {
        ClassBuilder b = methodHead(1);
        b.u2(1).u4(0xFFFFFFFF).u2(1).u2(1).u4(0xFFFFFFFF).u1(0xB1);
        cases.push_back({"4 GiB code_length", b});
    }
    {
        ClassBuilder b = methodHead(0xFFFF);
        b.attribute(2, {}).attribute(2, {}).attribute(2, {});
        cases.push_back({"65535 attributes, three there", b});
    }
    {
        ClassBuilder b;
        b.header(1).classInfo(0, 0, 0).u2(0xFFFF).u2(1).u2(2);
        cases.push_back({"65535 interfaces", b});
    }
    {
        ClassBuilder b;
        b.header(1).classInfo(0, 0, 0).u2(0).u2(0xFFFF).member(0, 0, 0, 0);
        cases.push_back({"65535 fields", b});
    }
    {
        ClassBuilder b;
        b.header(0xFFFF).utf8("a").utf8("b");
        cases.push_back({"65535 pool entries", b});
    }
    for (const Case& c : cases) {
        for (bool braced : {true, false}) {
            MemoryRun run = runInMemory(c.bytes.bytes(), braced);
            EXPECT_TRUE(run.console.ends_with("Error while parsing: reached EOF")) << c.what << run.console;
            EXPECT_EQ(run.listing, "") << c.what;
            EXPECT_EQ(run.code, "") << c.what;
        }
    }
}

// The real binary knows the size of a named input file and refuses a claimed
// 4 GiB at once; from a pipe it reads what comes and meets the end.
TEST(ClaimedSizes, FourGibAttributeThroughTheBinary)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tumbex-claimed-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ClassBuilder b;
    b.header(1).classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(1).u2(0).u4(0xFFFFFFFF);
    {
        std::ofstream out(dir / "claim.class", std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.bytes().data()), static_cast<std::streamsize>(b.size()));
    }
    for (const std::string input : {"claim.class", "/dev/stdin < claim.class", "/dev/stdin"}) {
        std::string command = "cd '" + dir.string() + "' && ";
        if (input == "/dev/stdin")
            command += "cat claim.class | ";
        command += std::string("'") + TUMBEX_BINARY + "' " + input + " listing.txt > console.txt";
        ASSERT_NE(std::system(command.c_str()), -1) << command;
        std::vector<std::uint8_t> console = readFileBytes((dir / "console.txt").string());
        EXPECT_TRUE(bytesAsString(console).ends_with("Error while parsing: reached EOF")) << command;
        EXPECT_EQ(fs::file_size(dir / "Plim.plim"), 0u) << command;
    }
    fs::remove_all(dir);
}

// Code attributes nested in each other far deeper than the nesting bound:
// the ones beyond it are held as raw bytes, and all of it comes back.
TEST(ClaimedSizes, DeepCodeNestingIsCutAndComesBack)
{
    const int depth = 2000;
    ClassBuilder body;   // the innermost Code body
    body.u2(1).u2(1).u4(1).u1(0xB1).u2(0).u2(0);
    for (int level = 1; level < depth; ++level) {
        ClassBuilder outer;
        outer.u2(1).u2(1).u4(0).u2(0).u2(1).attribute(1, body.bytes());
        body = outer;
    }
    ClassBuilder b = methodHead(1);
    b.attribute(1, body.bytes()).u2(0);
    for (bool braced : {true, false}) {
        MemoryRun run = runInMemory(b.bytes(), braced);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.console, "");
        EXPECT_EQ(run.code, bytesAsString(b.bytes()));
        EXPECT_EQ(countOf(run.listing, "// - Code -"), static_cast<std::size_t>(maxCodeNesting));
        EXPECT_EQ(countOf(run.listing, "// - Generic attribute: 'Code' -"), 1u);
    }
}

// A table of 65535 entries for one slot, each covering one pc, and code
// that asks for that slot at every pc: every answer is the entry for its pc.
TEST(ClaimedSizes, FullLocalVariableTableAnswersEveryPc)
{
    const std::uint32_t n = 0xFFFF;
    const char* names[] = {"v0", "v1", "v2"};
    ClassBuilder table;
    table.u2(n);
    for (std::uint32_t pc = 0; pc < n; ++pc)
        table.u2(pc).u2(1).u2(5 + pc % 3).u2(3).u2(0);
    ClassBuilder code;
    code.u2(1).u2(1).u4(n).raw(std::vector<std::uint8_t>(n, 0x1A)).u2(0).u2(1).attribute(4, table.bytes());

    ClassBuilder b;
    b.header(8).utf8("Code").utf8("m").utf8("()V").utf8("LocalVariableTable");
    b.utf8(names[0]).utf8(names[1]).utf8(names[2]);
    b.classInfo(0, 0, 0).u2(0).u2(0).u2(1).member(0, 2, 3, 1).attribute(1, code.bytes()).u2(0);

    MemoryRun run = runInMemory(b.bytes(), false);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.code, bytesAsString(b.bytes()));
    std::size_t at = 0;
    for (std::uint32_t pc = 0; pc < n; ++pc) {
        char head[16];
        std::snprintf(head, sizeof head, "\n%08X 1A ", pc);
        at = run.listing.find(head, at);
        ASSERT_NE(at, std::string::npos) << pc;
        std::size_t end = run.listing.find('\n', at + 1);
        std::string line = run.listing.substr(at + 1, end - at - 1);
        ASSERT_TRUE(line.ends_with(std::string("// ") + names[pc % 3])) << line;
        at = end;
    }
}
