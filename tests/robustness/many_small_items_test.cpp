// A class of thousands of small attributes of every kind, with tables and
// runs longer than the input's buffer. From a file or from memory the model
// makes room for each array at once; from a pipe, where the input's size is
// unknown, arrays grow as their items arrive and long runs are gathered
// first. Every way must give the same listing and the input back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {
using namespace fixture;
using Bytes = std::vector<std::uint8_t>;

Bytes attribute(std::uint16_t name, const ClassBuilder& body)
{
    return ClassBuilder().attribute(name, body.bytes()).bytes();
}

// Builds the class and counts, per listing comment, the attributes it holds.
struct SmallItemsClass {
    std::map<std::string, std::size_t> expected;
    Bytes bytes;

    // One of each kind of attribute, the tables empty and with entries, and
    // unrecognised ones with bodies of 0 to 9 bytes.
    std::vector<Bytes> oneOfEach()
    {
        std::vector<Bytes> round;
        for (std::uint8_t length = 0; length < 10; ++length)
            round.push_back(attribute(NameX, ClassBuilder().raw(Bytes(length, static_cast<std::uint8_t>(0xA0 + length)))));
        round.push_back(attribute(SourceFile, ClassBuilder().u2(NameSource)));
        round.push_back(attribute(ConstantValue, ClassBuilder().u2(Int42)));
        round.push_back(attribute(Exceptions, ClassBuilder().u2(0)));
        round.push_back(attribute(Exceptions, ClassBuilder().u2(2).u2(ClassAB).u2(ClassABC)));
        round.push_back(attribute(LineNumberTable, ClassBuilder().u2(0)));
        round.push_back(attribute(LineNumberTable, ClassBuilder().u2(2).u2(0).u2(7).u2(1).u2(8)));
        round.push_back(attribute(LocalVariableTable, ClassBuilder().u2(0)));
        round.push_back(attribute(LocalVariableTable, ClassBuilder().u2(1).u2(0).u2(1).u2(NameX).u2(SigJ).u2(0)));
        round.push_back(attribute(InnerClasses, ClassBuilder().u2(0)));
        round.push_back(attribute(InnerClasses, ClassBuilder().u2(1).u2(ClassABC).u2(ClassAB).u2(NameC).u2(9)));
        round.push_back(ClassBuilder().code(Code, {}).bytes());
        const std::pair<const char*, std::size_t> kinds[] = {
            {"// - Generic attribute: 'x' -", 10}, {"// - SourceFile -", 1}, {"// - ConstantValue -", 1},
            {"// - Exceptions -", 2}, {"// - LineNumberTable -", 2}, {"// - LocalVariableTable -", 2},
            {"// - InnerClasses -", 2}, {"// - Code -", 1}};
        for (const auto& [comment, count] : kinds)
            expected[comment] += count;
        return round;
    }

    SmallItemsClass()
    {
        ClassBuilder b = classHead();
        b.classInfo(0x0001, ClassAB, ClassAB).u2(0);

        // A field of 700 rounds: more attributes than the input's buffer
        // could hold at 6 bytes each.
        b.u2(1);
        std::vector<Bytes> field;
        for (int i = 0; i < 700; ++i)
            for (Bytes& a : oneOfEach())
                field.push_back(std::move(a));
        b.member(0x0002, NameF, SigI, static_cast<std::uint16_t>(field.size()));
        for (const Bytes& a : field)
            b.raw(a);

        // A method whose code is longer than the buffer, with one nested
        // attribute of each kind, a Code among them that nests them again,
        // a local variable table that names the code's local, and a line
        // number table of 20000 entries.
        std::vector<Bytes> nested = oneOfEach();
        nested.push_back(ClassBuilder().code(Code, {0xB1}, {}, oneOfEach()).bytes());
        ++expected["// - Code -"];
        nested.push_back(
            attribute(LocalVariableTable, ClassBuilder().u2(1).u2(0).u2(0xFFFF).u2(NameThis).u2(SigThis).u2(0)));
        ++expected["// - LocalVariableTable -"];
        ClassBuilder lines;
        lines.u2(20000);
        for (std::uint32_t i = 0; i < 20000; ++i)
            lines.u2(i).u2(i + 1);
        nested.push_back(attribute(LineNumberTable, lines));
        ++expected["// - LineNumberTable -"];
        Bytes code(70000, 0x2A);   // aload_0: named by the table
        code.back() = 0xB1;
        b.u2(1).member(0x0001, NameM, SigV, 1).code(Code, code, {{0, 10, 20, ClassAB}}, nested);
        ++expected["// - Code -"];

        // Class attributes: a round, then one body longer than the buffer.
        std::vector<Bytes> classAttributes = oneOfEach();
        classAttributes.push_back(attribute(End, ClassBuilder().raw(Bytes(100000, 0x5C))));
        ++expected["// - Generic attribute: 'End' -"];
        b.u2(static_cast<std::uint16_t>(classAttributes.size()));
        for (const Bytes& a : classAttributes)
            b.raw(a);
        bytes = b.bytes();
    }
};

// A directory of its own, removed however the test ends.
struct ScratchDirectory {
    ScratchDirectory() : path(std::filesystem::temp_directory_path() / ("tumbex-small-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Tumbex on in.class from a file and from a pipe: the input comes back and
// the listing is the one made in memory.
void expectSameFromFileAndPipe(const ScratchDirectory& dir, const Bytes& bytes, bool braced,
                               const std::string& inMemory)
{
    for (const std::string input : {"in.class", "/dev/stdin"}) {
        std::string command = "cd '" + dir.path.string() + "' && ";
        if (input == "/dev/stdin")
            command += "cat in.class | ";
        command += std::string("'") + TUMBEX_BINARY + "' " + (braced ? "" : "- ") + input +
                   " listing.txt > console.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(readFileBytes((dir.path / "Plim.plim").string()) == bytes) << command << ": Plim.plim differs";
        const std::string listing = bytesAsString(readFileBytes((dir.path / "listing.txt").string()));
        EXPECT_TRUE(listing.ends_with(inMemory)) << command << ": the listing differs";
        EXPECT_EQ(listing.size() - inMemory.size(), 4u * 75) << command;   // the header box
    }
}
}  // namespace

TEST(ManySmallItems, EveryKindComesBackFromMemoryFileAndPipe)
{
    const SmallItemsClass small;
    ASSERT_GT(small.bytes.size(), 200000u);
    const ScratchDirectory dir;
    std::ofstream(dir.path / "in.class", std::ios::binary)
        .write(reinterpret_cast<const char*>(small.bytes.data()), static_cast<std::streamsize>(small.bytes.size()));
    for (bool braced : {true, false}) {
        MemoryRun run = runInMemory(small.bytes, braced);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.console, "");
        EXPECT_TRUE(run.code == bytesAsString(small.bytes)) << "the code file differs from the input";
        for (const auto& [comment, count] : small.expected)
            EXPECT_EQ(countOf(run.listing, comment), count) << comment;
        EXPECT_EQ(countOf(run.listing, "// this"), 70000u - 1);

        expectSameFromFileAndPipe(dir, small.bytes, braced, run.listing);
    }
}

// The class header's interfaces and the field and method records, more of
// each than the input's buffer holds: kept as they are read, and grown as
// they arrive from a pipe.
TEST(ManySmallItems, InterfacesAndMembersComeBackFromMemoryFileAndPipe)
{
    constexpr std::uint16_t interfaces = 40000;
    constexpr std::uint16_t members = 12000;
    ClassBuilder b = classHead();
    b.classInfo(0x0001, ClassAB, ClassAB).u2(interfaces);
    for (std::uint32_t i = 0; i < interfaces; ++i)
        b.u2(i % 2 ? ClassAB : ClassABC);
    for (std::uint16_t flags : {0x0002, 0x0001}) {
        b.u2(members);
        for (std::uint32_t i = 0; i < members; ++i)
            b.member(flags, i % 2 ? NameF : NameM, i % 2 ? SigI : SigV, 0);
    }
    const Bytes bytes = b.u2(0).bytes();
    ASSERT_GT(bytes.size(), 2u * 65536);
    const ScratchDirectory dir;
    std::ofstream(dir.path / "in.class", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (bool braced : {true, false}) {
        MemoryRun run = runInMemory(bytes, braced);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.console, "");
        EXPECT_TRUE(run.code == bytesAsString(bytes)) << "the code file differs from the input";
        EXPECT_EQ(countOf(run.listing, braced ? "{ 0x" : "interface ["), interfaces);
        EXPECT_EQ(countOf(run.listing, "signature_index"), 2u * members);
        expectSameFromFileAndPipe(dir, bytes, braced, run.listing);
    }
}
