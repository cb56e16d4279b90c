// End-to-end runs of the real tumbex-asm binary over listings that the real
// tumbex-list wrote: the classes it writes, its messages and statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace {
// A class of no methods, with a field, an interface, a constant value, an
// unused pool entry and a class attribute held raw.
std::vector<std::uint8_t> classWithFields()
{
    // Entries are numbered in the order they are added, and the numbers written below rely on that
    // order. Eleven entries take indexes 1 to 11 and the count is one more than the last index, so
    // the header says 12. Inserting an entry anywhere but at the end shifts every later index.
    ClassBuilder b;
    b.header(12)
        .utf8("p/Point").classRef(1).utf8("java/lang/Object").classRef(3).utf8("x").utf8("I")
        .utf8("ConstantValue").integer(-7).utf8("java/io/Serializable").classRef(9).utf8("Unused");
    // Access flags, this class (2), superclass (4), then one interface, entry 10.
    b.u2(0x0031).u2(2).u2(4).u2(1).u2(10);
    // One field: flags, name 5, type 6 and a single attribute. The attribute is named by entry 7,
    // and its 2 bytes are the index 8 of the integer -7.
    b.u2(1).u2(0x0019).u2(5).u2(6).u2(1).u2(7).u4(2).u2(8);
    // No methods, then one class attribute that borrows entry 5, "x", as its name. The class file
    // format defines no attribute of that name, so its two bytes have no structure to show.
    b.u2(0).u2(1).u2(5).u4(2).raw({0xAB, 0xCD});
    return b.bytes();
}

// Pairs the two programs so that a test can list a class, edit the listing as text, assemble it
// and compare files. Both run as real processes, so what is checked is the exit status, the two
// output streams and the files left in the working folder.
class AsmRun : public ProgramRun {
protected:
    Result list(const std::vector<std::string>& args) { return runProgram(TUMBEX_LIST_BINARY, args, {}); }
    Result assemble(const std::vector<std::string>& args, const RunSetup& setup = {})
    {
        return runProgram(TUMBEX_ASM_BINARY, args, setup);
    }
    std::vector<std::uint8_t> bytesOf(const std::string& name) const { return readFileBytes((cwd / name).string()); }
};
}  // namespace

// The listing is the only thing passed from one program to the other, so equal bytes mean that it
// carries everything in the class, the unused pool entry and the raw attribute included.
TEST_F(AsmRun, ListingsOfBothStylesAssembleBackByteForByte)
{
    const std::vector<std::uint8_t> bytes = classWithFields();
    put("Point.class", bytes);
    for (const std::string style : {"", "--flat"}) {
        std::vector<std::string> args{"-o", "Point.lst", "Point.class"};
        // The default style has no option. Passing the empty string on would hand the program an
        // empty argument, so the option is put in only when there is one.
        if (!style.empty())
            args.insert(args.begin(), style);
        ASSERT_EQ(list(args).status, 0);
        const Result made = assemble({"-o", "Back.class", "Point.lst"});
        EXPECT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.err, "");
        EXPECT_EQ(bytesOf("Back.class"), bytes) << style;
        // From standard input to standard output.
        RunSetup fromListing;
        // The listing "-" is read from this file, and "-o -" sends the class to standard output,
        // where it is compared as a string.
        fromListing.stdinPath = (cwd / "Point.lst").string();
        const Result piped = assemble({"-o", "-", "-"}, fromListing);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out, bytesAsString(bytes)) << style;
    }
}

// Spoils one number in a good listing, then works out from the text itself where the message has
// to point.
TEST_F(AsmRun, AFaultIsToldAtItsPlaceAndNothingIsWritten)
{
    put("Point.class", classWithFields());
    ASSERT_EQ(list({"--flat", "-o", "Point.lst", "Point.class"}).status, 0);
    std::string text = file(cwd / "Point.lst");
    const std::string from = "attribute_count       0x0001";
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    // A u2 holds at most 0xFFFF, so 0x10000 is the smallest value that does not fit. Only the
    // first attribute count in the listing is changed.
    text.replace(at, from.size(), "attribute_count       0x10000");
    put("Bad.lst", std::vector<std::uint8_t>(text.begin(), text.end()));
    // Lines count from 1, so the line is the number of line ends before the changed text, plus
    // one. The column expected below is 27 because the value follows an indent of 4 and 22
    // characters of name and padding.
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    const Result made = assemble({"-o", "Bad.class", "Bad.lst"});
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.err, "tumbex-asm: Bad.lst:" + std::to_string(line) +
                            ":27: a value that does not fit its field (0x10000 in a u2)\n");
    EXPECT_FALSE(exists("Bad.class"));
}

TEST_F(AsmRun, WhatCannotBeDoneIsRefusedBeforeAnythingIsWritten)
{
    put("Point.class", classWithFields());
    ASSERT_EQ(list({"-o", "Point.lst", "Point.class"}).status, 0);
    // Naming the same class twice gives one listing file that holds two classes, which a single -o
    // cannot take.
    ASSERT_EQ(list({"-o", "Two.lst", "Point.class", "Point.class"}).status, 0);
    const std::string listing = file(cwd / "Point.lst");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string hint = "Try 'tumbex-asm --help' for more information.\n";
    // A command line that is wrong in itself ends with status 2 and the hint. One that is well
    // formed but cannot be carried out on these files ends with status 1 and no hint.
    const Case cases[] = {
        {{"Point.lst"}, 2, "tumbex-asm: no output given: -o CLASS or --output-dir DIR names it\n" + hint},
        {{"-o", "Out.class"}, 2, "tumbex-asm: no LISTING given\n" + hint},
        {{"-o", "Point.lst", "Point.lst"}, 1, "tumbex-asm: Point.lst: it is the listing Point.lst; not written\n"},
        {{"-o", "Out.class", "Two.lst"}, 1,
         "tumbex-asm: Out.class: the listings hold 2 classes, and -o takes one; nothing written\n"},
        {{"-o", "Out.class", "Missing.lst"}, 1, "tumbex-asm: Missing.lst: cannot open: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const Result made = assemble(c.args);
        EXPECT_EQ(made.status, c.status) << c.args.back();
        EXPECT_EQ(made.err, c.err);
        EXPECT_FALSE(exists("Out.class"));
        // One case names the listing as its own output, so its text must be the same after the
        // refusal. Later cases would also be affected if it had changed.
        EXPECT_EQ(file(cwd / "Point.lst"), listing);
    }
}

// Each class of the listings goes below the output folder: at the entry or
// file its heading names, else at its own name; never outside the folder,
// through a link or over another class; a class that fails is told and the
// others are written, each as soon as it is made, its messages in the
// listings' order.
TEST_F(AsmRun, AnOutputFolderTakesEachClassAtItsOwnPath)
{
    const std::vector<std::uint8_t> point = classWithFields();
    put("Point.class", point);
    ASSERT_EQ(list({"-o", "Point.lst", "Point.class"}).status, 0);
    const std::string one = file(cwd / "Point.lst");
    std::string bad = one;
    // The replacement is as long as the word it replaces, so the line and column of the fault are
    // those of the original word.
    bad.replace(bad.find("magic"), 5, "magik");
    // The first two headings give out/q/Entry.class and out/lib/Lib.class. The third leads outside
    // the folder, so the class goes by its own name, p/Point, instead. The fourth has a usable
    // path but a listing that does not assemble.
    const std::string listings = "==> app.jar!/q/Entry.class <==\n" + one + "\n\n==> lib/Lib.class <==\n" + one +
                                 "\n\n==> ../Up.class <==\n" + one + "\n\n==> Bad.class <==\n" + bad + "\n\n";
    put("All.lst", std::vector<std::uint8_t>(listings.begin(), listings.end()));
    std::filesystem::create_directories(cwd / "out" / "lib");
    std::filesystem::create_directory(root / "elsewhere");
    // out/p leads out of the output folder, so a class written to out/p/Point.class would land in
    // "elsewhere".
    std::filesystem::create_symlink(root / "elsewhere", cwd / "out" / "p");
    const Result made = assemble({"--output-dir", "out", "All.lst", "Point.lst"});
    EXPECT_EQ(made.status, 1);
    // The bad listing starts after three whole copies, four heading lines and three pairs of empty
    // lines. That is 3 * N + 10 line ends for N in one copy, so its first line is 3 * N + 11.
    // Point.lst has no heading and also comes to out/p/Point.class. That path counts as taken
    // although the class that claimed it was refused.
    EXPECT_EQ(made.err, "tumbex-asm: ../Up.class: its folder out/p is a link; not written\n"
                        "tumbex-asm: All.lst:" + std::to_string(std::count(one.begin(), one.end(), '\n') * 3 + 11) +
                            ":5: expected magic\n"
                            "tumbex-asm: Point.lst: its class file out/p/Point.class would replace an earlier class's;"
                            " not written\n");
    EXPECT_EQ(bytesOf("out/q/Entry.class"), point);
    EXPECT_EQ(bytesOf("out/lib/Lib.class"), point);
    EXPECT_FALSE(exists("out/Bad.class"));
    EXPECT_FALSE(exists("Up.class"));
    EXPECT_TRUE(std::filesystem::is_empty(root / "elsewhere"));
}

// With --recount, an entry, an attribute or a table row added to or taken
// from the listing gives a class whose counts and lengths hold it: one that
// tumbex-list reads whole, with no mark.
TEST_F(AsmRun, RecountedEditsGiveAClassThatReadsWithNoMark)
{
    const std::vector<std::uint8_t> bytes = classWithFields();
    put("Point.class", bytes);
    ASSERT_EQ(list({"--flat", "-o", "Point.lst", "Point.class"}).status, 0);
    const std::string listing = file(cwd / "Point.lst");
    // This is the last entry and nothing refers to it, so it can be removed, or followed by
    // another, without changing the index of any other entry.
    const std::string unused = "    [0x000B]  utf8        \"Unused\"\n";
    const std::string interface = "    interface [0x0000]    0x000A            // Class: java/io/Serializable\n";
    const std::string attribute = "    attribute_name        0x0005            // - Generic attribute: 'x' -\n"
                                  "    attribute_length      0x00000002\n    ABCD\n";
    struct Edit {
        std::string from, to;
        int poolCount;      // the class's pool count after it
        long sizeChange;    // and its size, less the input's
    };
    // A Utf8 entry is a tag byte, a 2-byte length and its text: "Added" takes 8 bytes and "Unused"
    // 9. An attribute is a 2-byte name, a 4-byte length and its data, here 8 in all. The added one
    // states a length of 9 for 2 bytes of data, so the stated length has to give way. An interface
    // is one 2-byte index. The last edit changes nothing.
    const Edit edits[] = {
        {unused, unused + "    [0x000C]  utf8        \"Added\"\n", 13, 8},
        {unused, "", 11, -9},
        {attribute, attribute + "\n    attribute_name        0x0005\n    attribute_length      0x00000009\n    0102\n", 12, 8},
        {attribute, "", 12, -8},
        {interface, interface + "    interface [0x0001]    0x0004\n", 12, 2},
        {interface, "", 12, -2},
        {"", "", 12, 0},
    };
    for (const Edit& edit : edits) {
        std::string edited = listing;
        if (!edit.from.empty()) {
            const std::size_t at = edited.find(edit.from);
            ASSERT_NE(at, std::string::npos) << edit.from;
            edited.replace(at, edit.from.size(), edit.to);
        }
        put("Edited.lst", std::vector<std::uint8_t>(edited.begin(), edited.end()));
        const Result made = assemble({"--recount", "-o", "Edited.class", "Edited.lst"});
        ASSERT_EQ(made.status, 0) << made.err << edit.to;
        const std::vector<std::uint8_t> back = bytesOf("Edited.class");
        ASSERT_GE(back.size(), 10u);
        // The pool count follows the 4-byte magic and two 2-byte version numbers, so it is at
        // offset 8, high byte first. The size check above keeps both reads inside the vector.
        EXPECT_EQ(back[8] << 8 | back[9], edit.poolCount) << edit.to;
        // Sizes are unsigned, and taking an entry out makes the class smaller, so both are made
        // signed before subtracting.
        EXPECT_EQ(static_cast<long>(back.size()) - static_cast<long>(bytes.size()), edit.sizeChange) << edit.to;
        // Recounting a listing whose counts are already right must not alter a single byte.
        if (edit.from.empty()) {
            EXPECT_EQ(back, bytes);
        }
        const Result checked = list({"--check", "Edited.class"});
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err << edit.to;
        EXPECT_NE(checked.out.find("written back identical: 1\nassembled back identical: 1\nwith ? <-- marks: 0\n"), std::string::npos)
            << checked.out;
    }
}

// With --recount, instructions added to or taken from the runnable sample
// (and a pool entry and a line number row with them) give a class that
// tumbex-list reads with no mark and that java runs, doing what the edited
// code says.
TEST_F(AsmRun, RecountedCodeEditsRun)
{
    std::filesystem::copy_file(samplePath("Hello.class"), cwd / "Hello.class");
    ASSERT_EQ(list({"-o", "Hello.lst", "Hello.class"}).status, 0);
    const std::string listing = file(cwd / "Hello.lst");
    const std::string ret = "                          return            \n";
    const std::string second = "                          getstatic         0x0007 // java/lang/System.out  Signature: "
                               "Ljava/io/PrintStream;\n                          iconst_3          \n"
                               "                          invokevirtual     0x0015 // java/io/PrintStream.println  "
                               "Signature: (I)V\n";
    // The instructions above take 3 + 1 + 3 = 7 bytes. This row is removed in the same edit, so
    // the code length and the number of rows both have to be counted anew.
    const std::string row = "                    start_pc  0x000F        15\n                    linenumber  0x0008      8\n";
    const std::string lastEntry = "        {utf8             \"Hello.java\"},\n";
    struct Edit {
        std::vector<std::pair<std::string, std::string>> changes;
        std::string printed;
    };
    const Edit edits[] = {
        {{{ret, "                          nop\n" + ret}}, "Hello, world\n3\n"},
        {{{second, ""}, {row, ""}}, "Hello, world\n"},
        {{{lastEntry, lastEntry + "\n        // index: 0x0020\n        {utf8             \"more\"},\n"}}, "Hello, world\n3\n"},
    };
    // Java is optional: without it the edited classes are still assembled and checked, but not
    // run.
    const bool java = std::system("java -version >/dev/null 2>&1") == 0;
    for (const Edit& edit : edits) {
        std::string edited = listing;
        // Changes are made one after another on the same text, each at the first place its "from"
        // is found. A missing one ends the test rather than leaving an unedited listing to pass.
        for (const auto& [from, to] : edit.changes) {
            const std::size_t at = edited.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            edited.replace(at, from.size(), to);
        }
        put("Edited.lst", std::vector<std::uint8_t>(edited.begin(), edited.end()));
        // From the second edit on the folder already exists, which this call does not treat as an
        // error. The class file in it is written over each time.
        std::filesystem::create_directory(cwd / "edited");
        // Java looks for the class Hello in a file of that name below the class path, so the
        // edited class keeps its file name and gets a folder of its own.
        const Result made = assemble({"--recount", "-o", "edited/Hello.class", "Edited.lst"});
        ASSERT_EQ(made.status, 0) << made.err;
        const Result checked = list({"--check", "edited/Hello.class"});
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_NE(checked.out.find("with ? <-- marks: 0\n"), std::string::npos) << checked.out;
        if (java) {
            const Result ran = runProgram("/bin/sh", {"-c", "java -cp edited Hello"}, {});
            EXPECT_EQ(ran.out, edit.printed) << ran.err;
        }
    }
}
