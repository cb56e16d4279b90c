// End-to-end runs of the real Tumbex binary: console bytes, the listing
// file, "Plim.plim" and the exit status, each run in a fresh directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// The banner on the console and the box at the head of a named listing file.
const std::string banner =
    "\tTumbex - Classfile Reader V1.10\n"
    "\tLists a Java class file and writes it back byte for byte\n"
    "\n";
const std::string headerBox =
    "//////////////////////////////////////////////////////////////////////////\n"
    "//        Tumbex - Classfile Reader V1.00                               //\n"
    "//        Lists a Java class file and writes it back byte for byte      //\n"
    "//////////////////////////////////////////////////////////////////////////\n";

const std::string usage = "Usage: Tumbex infile {outfile}\n";
const std::string endLine = "/* --- END --- */";
const std::string parseEof = "Error while parsing: reached EOF";

class TumbexRun : public ProgramRun {
protected:
    Result run(const std::vector<std::string>& args, const std::string& stdoutPath = {})
    {
        return runProgram(TUMBEX_BINARY, args, RunSetup{stdoutPath});
    }
    Result run(const std::vector<std::string>& args, const RunSetup& setup)
    {
        return runProgram(TUMBEX_BINARY, args, setup);
    }
};

std::vector<std::uint8_t> sample() { return readFileBytes(samplePath("Sample.class")); }

// The listing the program gives for these bytes, without the header box.
std::string listingOf(const std::vector<std::uint8_t>& bytes, bool braced)
{
    return runInMemory(bytes, braced).listing;
}

// One method with a Code attribute; pool: 1 "m", 2 "()V", 3 "Code".
ClassBuilder classWithMethod()
{
    ClassBuilder b;
    b.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    b.u2(1).member(0x0009, 1, 2, 1).code(3, {0xB1}).u2(0);
    return b;
}

}

TEST_F(TumbexRun, UsageWhenTheInputNameIsMissing)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-"}, {"-x"}, {"-Sample.class"}}) {
        std::string shown = args.empty() ? "(none)" : args[0];
        Result r = run(args);
        EXPECT_EQ(r.out, banner + usage) << shown;
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_FALSE(exists("Plim.plim")) << shown;
    }
}

TEST_F(TumbexRun, OpenFailuresNameTheFile)
{
    put("in.class", sample());
    struct Case {
        std::vector<std::string> args;
        std::string console;
    };
    const std::vector<Case> cases = {
        {{"missing.class"}, "Cannot open missing.class as input\n"},
        {{"-x", "missing.class", "out.txt"}, "Cannot open missing.class as input\n"},
        {{""}, "Cannot open  as input\n"},
        {{"in.class", "nodir/out.txt"}, "Cannot open nodir/out.txt as output\n"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.out, banner + c.console) << c.console;
        EXPECT_EQ(r.status, 1) << c.console;
        EXPECT_FALSE(exists("Plim.plim")) << c.console;
        EXPECT_FALSE(exists("out.txt")) << c.console;
    }
}

TEST_F(TumbexRun, StylesAndListingTargets)
{
    const std::vector<std::uint8_t> input = sample();
    put("in.class", input);
    struct Case {
        std::vector<std::string> args;
        bool braced;
        std::string listingFile;   // empty: the listing goes to standard output
    };
    const std::vector<Case> cases = {
        {{"in.class"}, true, ""},
        {{"-x", "in.class"}, false, ""},
        {{"-", "in.class", "out.txt"}, false, "out.txt"},
        {{"in.class", "out.txt", "extra.txt"}, true, "out.txt"},
    };
    for (const Case& c : cases) {
        fs::remove(cwd / "Plim.plim");
        fs::remove(cwd / "out.txt");
        Result r = run(c.args);
        std::string listing = listingOf(input, c.braced);
        ASSERT_TRUE(listing.ends_with("\n" + endLine));
        if (c.listingFile.empty()) {
            EXPECT_EQ(r.out, banner + listing) << c.args[0];
            EXPECT_FALSE(exists("out.txt"));
        } else {
            EXPECT_EQ(r.out, banner) << c.args[0];
            EXPECT_EQ(file(cwd / c.listingFile), headerBox + listing) << c.args[0];
        }
        EXPECT_EQ(code(), bytesAsString(input)) << c.args[0];
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_FALSE(exists("extra.txt"));
    }
}

TEST_F(TumbexRun, InputFaultsToANamedListing)
{
    const std::vector<std::uint8_t> complete = sample();
    std::vector<std::uint8_t> trailing = complete;
    trailing.insert(trailing.end(), {0x00, 0x01, 0x02});
    const std::string fullListing = listingOf(complete, true);
    const std::string withoutEnd = fullListing.substr(0, fullListing.size() - endLine.size());
    ClassBuilder method = classWithMethod();
    ClassBuilder illegal;
    illegal.header(3).utf8("a").u1(13).u2(0);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> input;
        std::string console;
        int status;
        std::string listing;   // after the header box
        std::string code;
    };
    const std::vector<Case> cases = {
        {"complete", complete, "", 0, fullListing, bytesAsString(complete)},
        {"trailing bytes", trailing, "Error: full file not read\n", 1, withoutEnd, bytesAsString(complete)},
        {"complete with a method", method.bytes(), "", 0, listingOf(method.bytes(), true),
         bytesAsString(method.bytes())},
        {"cut inside the methods", method.prefix(method.size() - 5), parseEof, 1, "", ""},
        {"cut where a pool tag is due", ClassBuilder().header(3).utf8("a").bytes(), parseEof, 1, "", ""},
        {"cut inside a Utf8 body", ClassBuilder().header(2).u1(1).u2(5).text("ab").bytes(), parseEof, 1, "", ""},
        {"cut in the magic number", {0xCA, 0xFE}, parseEof, 1, "", ""},
        {"empty", {}, parseEof, 1, "", ""},
        {"illegal tag", illegal.bytes(), "ClassFile::readConstantPool - illegal case\naddress f - tag d - index 2\n", 1,
         "", ""},
    };
    for (const Case& c : cases) {
        put("in.class", c.input);
        Result r = run({"in.class", "out.txt"});
        EXPECT_EQ(r.out, banner + c.console) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(file(cwd / "out.txt"), headerBox + c.listing) << c.what;
        EXPECT_EQ(code(), c.code) << c.what;
    }
}

TEST_F(TumbexRun, ParseFailureOnStandardOutputListsNothing)
{
    // A directory opens, and its read error is the end of the input.
    Result r = run({"."});
    EXPECT_EQ(r.out, banner + parseEof);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(code(), "");
}

// On a standard output shared with the listing, a report raised while a line
// is under way follows that line; the listing itself stays as in a file.
TEST_F(TumbexRun, LookupReportFollowsTheLineWhereItWasMade)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> style;
        const char* lookup;
        const char* address;
    };
    // One interface with index 0: listing it looks up the empty slot 0.
    ClassBuilder interfaceAtZero;
    interfaceAtZero.header(1).classInfo(0, 0, 0).u2(1).u2(0).u2(0).u2(0).u2(0);
    // ldc1 of the empty slot 0, in the flat style, where the line starts with
    // its offset and bytes.
    ClassBuilder constantAtZero;
    constantAtZero.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    constantAtZero.u2(1).member(0x0009, 1, 2, 1).code(3, {0x12, 0x00, 0xB1}).u2(0);
    const Case cases[] = {
        {"interface", interfaceAtZero.bytes(), {}, "getVirtualConstant", "1a"},
        {"instruction", constantAtZero.bytes(), {"-"}, "getVirtualConstant", "46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("in.class", c.bytes);
        const std::string report = std::string("ConstantPool - illegal impl (or obfuscated code) - looking for ") +
                                   c.lookup + " in empty ConstantPool entry\naddress - " + c.address +
                                   "\nSearch for '? <--' in output to find location\n\n";
        std::vector<std::string> args = c.style;
        args.push_back("in.class");
        std::vector<std::string> named = args;
        named.push_back("out.txt");
        EXPECT_EQ(run(named).out, banner + report);
        const std::string listing = file(cwd / "out.txt").substr(headerBox.size());
        const std::size_t lineEnd = listing.find('\n', listing.find("? <--"));
        ASSERT_NE(lineEnd, std::string::npos);

        Result shared = run(args);
        EXPECT_EQ(shared.out, banner + listing.substr(0, lineEnd + 1) + report + listing.substr(lineEnd + 1));
        EXPECT_EQ(shared.status, 0);
    }
}

TEST_F(TumbexRun, WriteErrorsFailTheRun)
{
    put("in.class", sample());

    Result toFullListing = run({"in.class", "/dev/full"});
    EXPECT_EQ(toFullListing.out, banner + "Error while printing: cannot write /dev/full");
    EXPECT_EQ(toFullListing.status, 1);
    EXPECT_EQ(code(), "");

    // The header box alone meets the full device only at the last close,
    // which is checked after the parse failure has been reported.
    put("cut.class", {0xCA, 0xFE});
    Result cutToFullListing = run({"cut.class", "/dev/full"});
    EXPECT_EQ(cutToFullListing.out, banner + parseEof + "Error while printing: cannot write /dev/full");
    EXPECT_EQ(cutToFullListing.status, 1);

    for (const std::vector<std::string>& args : {std::vector<std::string>{"in.class"}, {"-x", "in.class"}}) {
        fs::remove(cwd / "Plim.plim");
        EXPECT_EQ(run(args, "/dev/full").status, 1) << args[0];
        EXPECT_EQ(code(), "") << args[0];
    }

    // A console that cannot be written is no failure while the listing goes to a file.
    Result quietConsole = run({"in.class", "out.txt"}, "/dev/full");
    EXPECT_EQ(quietConsole.status, 0);
    EXPECT_EQ(file(cwd / "out.txt"), headerBox + listingOf(sample(), true));
    EXPECT_EQ(code(), bytesAsString(sample()));

    fs::remove(cwd / "Plim.plim");
    fs::create_symlink("/dev/full", cwd / "Plim.plim");
    Result toFullCode = run({"in.class", "out.txt"});
    EXPECT_EQ(toFullCode.out, banner + "Error while generating code: cannot write Plim.plim");
    EXPECT_EQ(toFullCode.status, 1);
    std::string fullListing = listingOf(sample(), true);
    EXPECT_EQ(file(cwd / "out.txt"), headerBox + fullListing.substr(0, fullListing.size() - endLine.size()));
}

TEST_F(TumbexRun, OutputThatIsTheInputIsRefused)
{
    const std::vector<std::uint8_t> input = sample();
    struct Case {
        const char* what;
        std::string inputName;
        std::vector<std::string> args;
        std::string refused;
        const char* link;   // made as this link to the input before the run
        bool symbolic;
    };
    const std::vector<Case> cases = {
        {"input named Plim.plim", "Plim.plim", {"Plim.plim"}, "Plim.plim", nullptr, false},
        {"input named Plim.plim, listing named", "Plim.plim", {"Plim.plim", "out.txt"}, "Plim.plim", nullptr, false},
        {"Plim.plim a link to the input", "in.class", {"in.class"}, "Plim.plim", "Plim.plim", true},
        {"listing is the input", "in.class", {"in.class", "in.class"}, "in.class", nullptr, false},
        {"listing a symbolic link to the input", "in.class", {"in.class", "soft.txt"}, "soft.txt", "soft.txt", true},
        {"listing a hard link to the input", "in.class", {"-x", "in.class", "hard.txt"}, "hard.txt", "hard.txt",
         false},
    };
    for (const Case& c : cases) {
        for (const fs::directory_entry& entry : fs::directory_iterator(cwd))
            fs::remove(entry.path());
        put(c.inputName, input);
        if (c.link && c.symbolic)
            fs::create_symlink(c.inputName, cwd / c.link);
        else if (c.link)
            fs::create_hard_link(cwd / c.inputName, cwd / c.link);

        Result r = run(c.args);
        EXPECT_EQ(r.out, banner + "Cannot open " + c.refused + " as output\n") << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(file(cwd / c.inputName), bytesAsString(input)) << c.what;
        if (c.refused != "Plim.plim") {
            EXPECT_FALSE(exists("Plim.plim")) << c.what;
        }
        // The listing opens before the code file, so it keeps its box.
        if (c.args.back() == "out.txt") {
            EXPECT_EQ(file(cwd / "out.txt"), headerBox) << c.what;
        }
    }
}

// Standard output redirected onto the input itself ("1<> in.class" opens it
// for reading and writing, ">> in.class" for appending) would overwrite or
// grow the class: nothing goes to it, the message goes to standard error.
TEST_F(TumbexRun, StandardOutputThatIsTheInputIsRefused)
{
    const std::vector<std::uint8_t> input = sample();
    struct Case {
        const char* what;
        int flags;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"1<>", O_RDWR, {"in.class"}},
        {">>", O_WRONLY | O_APPEND, {"in.class"}},
        {">>, flat", O_WRONLY | O_APPEND, {"-", "in.class"}},
        {">>, listing named", O_WRONLY | O_APPEND, {"in.class", "out.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cwd);
        fs::create_directory(cwd);
        put("in.class", input);
        Result r = run(c.args, RunSetup{(cwd / "in.class").string(), c.flags});
        EXPECT_EQ(r.err, "Cannot open standard output as output\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(file(cwd / "in.class"), bytesAsString(input));
        EXPECT_FALSE(exists("Plim.plim"));
        EXPECT_FALSE(exists("out.txt"));
    }
    // Standard output appended to another file is no input: the run goes on.
    put("in.class", input);
    put("other.txt", {'x'});
    Result other = run({"in.class", "out.txt"}, RunSetup{(cwd / "other.txt").string(), O_WRONLY | O_APPEND});
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(file(cwd / "other.txt"), "x" + banner);
}

// An allocation that cannot be made, here for an attribute the input holds
// in full but the address space does not, ends the parse phase with its
// usual prefix, as any other failure of the phase would.
TEST_F(TumbexRun, AllocationThatFailsEndsThePhase)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs an address space without a limit";
#endif
    constexpr std::uint32_t attributeSize = 256u << 20;
    ClassBuilder b;
    b.header(2).utf8("Big").classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(1).u2(1).u4(attributeSize);
    put("big.class", b.bytes());
    fs::resize_file(cwd / "big.class", b.bytes().size() + attributeSize);   // sparse: no disk for the body

    Result r = run({"big.class", "out.txt"}, RunSetup{{}, O_WRONLY | O_CREAT | O_TRUNC, rlim_t{96} << 20});
    EXPECT_EQ(r.out, banner + "Error while parsing: not enough memory");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(file(cwd / "out.txt"), headerBox);
    EXPECT_EQ(code(), "");
}

// A listing named as the code file, by any path or link, would share
// Plim.plim with the code. It is refused before either is opened, whether
// Plim.plim is there from an earlier run or not.
TEST_F(TumbexRun, ListingThatIsTheCodeFileIsRefused)
{
    const std::vector<std::uint8_t> input = sample();
    const std::string earlier = "bytes of an earlier run";
    struct Case {
        const char* what;
        std::string listing;
        const char* link;   // made as this link to Plim.plim before the run
        bool symbolic;
    };
    const std::vector<Case> cases = {
        {"same name", "Plim.plim", nullptr, false},
        {"./ form", "./Plim.plim", nullptr, false},
        {"through a directory and back", "sub/../Plim.plim", nullptr, false},
        {"absolute path", (cwd / "Plim.plim").string(), nullptr, false},
        {"symbolic link", "soft.txt", "soft.txt", true},
        {"hard link", "hard.txt", "hard.txt", false},
    };
    for (bool existing : {true, false}) {
        for (const Case& c : cases) {
            if (!existing && c.link && !c.symbolic)
                continue;   // a hard link needs its file
            const std::string what = std::string(c.what) + (existing ? ", Plim.plim there" : ", no Plim.plim");
            fs::remove_all(cwd);
            fs::create_directories(cwd / "sub");
            put("in.class", input);
            if (existing)
                put("Plim.plim", {earlier.begin(), earlier.end()});
            if (c.link && c.symbolic)
                fs::create_symlink("Plim.plim", cwd / c.link);
            else if (c.link)
                fs::create_hard_link(cwd / "Plim.plim", cwd / c.link);

            for (const std::vector<std::string>& args :
                 {std::vector<std::string>{"in.class", c.listing}, {"-x", "in.class", c.listing}}) {
                Result r = run(args);
                EXPECT_EQ(r.out, banner + "Cannot open " + c.listing + " as output\n") << what;
                EXPECT_EQ(r.status, 1) << what;
                EXPECT_EQ(file(cwd / "in.class"), bytesAsString(input)) << what;
                if (existing) {
                    EXPECT_EQ(code(), earlier) << what;
                } else {
                    EXPECT_FALSE(exists("Plim.plim")) << what;
                }
            }
        }
    }

    // The same name in another directory is another file.
    fs::remove(cwd / "Plim.plim");
    Result other = run({"in.class", "sub/Plim.plim"});
    EXPECT_EQ(other.out, banner);
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(file(cwd / "sub/Plim.plim"), headerBox + listingOf(input, true));
    EXPECT_EQ(code(), bytesAsString(input));
}
