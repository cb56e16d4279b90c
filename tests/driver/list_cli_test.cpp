// End-to-end runs of the real tumbex-list binary: what goes to standard
// output and standard error, which files are written, and exit statuses.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// The listing closes with this text and has no newline after it. A test can therefore tell a
// complete listing from one that stopped early by ends_with(endLine) alone.
const std::string endLine = "/* --- END --- */";
const std::string hint = "Try 'tumbex-list --help' for more information.\n";

// One method with a Code attribute; pool: 1 "m", 2 "()V", 3 "Code".
ClassBuilder classWithMethod()
{
    ClassBuilder b;
    // The offsets expected by the tests rest on these sizes: 10 bytes up to and including the pool
    // count, then 4, 6 and 7 for the three strings, 6 for the class info, and 2 each for no
    // interfaces and no fields. That makes 37.
    b.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    // The method count adds 2, the member 8, the Code attribute 19 (6 for name and length, 13 for
    // its body) and the empty class attribute table 2. The class is thus 68 bytes long, and 0x0044
    // is the offset of the first byte after it.
    b.u2(1).member(0x0009, 1, 2, 1).code(3, {0xB1}).u2(0);
    return b;
}

// A class whose one interface has index 0: listing it asks the empty slot
// for a name, which the lookup report tells.
std::vector<std::uint8_t> classWithLookupReport()
{
    ClassBuilder b;
    // After the class info come the interface count 1, the interface index 0, and then zero
    // fields, methods and attributes. The structure is complete, so the class lists to its end
    // with status 0 although a lookup is reported.
    b.header(2).utf8("a").classInfo(0, 0, 0).u2(1).u2(0).u2(0).u2(0).u2(0);
    return b.bytes();
}

class ListRun : public ProgramRun {
protected:
    Result list(const std::vector<std::string>& args, const RunSetup& setup = {})
    {
        return runProgram(TUMBEX_LIST_BINARY, args, setup);
    }
    Result tumbex(const std::vector<std::string>& args) { return runProgram(TUMBEX_BINARY, args, {}); }

    // What is in cwd/ after a run, by name.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(cwd))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no fixed order, so the names are sorted to be
        // compared with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Tumbex's listing file without its four-line header box.
std::string withoutHeaderBox(const std::string& listing)
{
    std::size_t at = 0;
    // Each pass steps just past the next newline, so after four passes the position is the first
    // character of the fifth line.
    for (int line = 0; line < 4 && at != std::string::npos; ++line)
        at = listing.find('\n', at) + 1;
    return listing.substr(at);
}

// Tumbex's console after its banner, each line as tumbex-list gives it.
std::string asMessages(const std::string& console, const std::string& file)
{
    const std::string banner = "\tTumbex - Classfile Reader V1.10\n"
                               "\tLists a Java class file and writes it back byte for byte\n\n";
    std::string messages;
    // The banner is skipped where the text starts with it; otherwise the conversion begins at the
    // first byte.
    std::size_t at = console.starts_with(banner) ? banner.size() : 0;
    while (at < console.size()) {
        std::size_t end = console.find('\n', at);
        if (end == std::string::npos)
            end = console.size();
        // Empty lines are dropped, because tumbex-list prints none among its messages. For
        // example, "a\n\nb\n" becomes two prefixed lines, one for a and one for b.
        if (end > at)
            messages += "tumbex-list: " + file + ": " + console.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return messages;
}

}  // namespace

// Tumbex serves as the reference here: both programs read the same in.class, and the listing
// tumbex writes to a file must equal what tumbex-list --early prints. The inputs cover complete
// classes, one with bytes after its end, one that stops inside the class info (30 of 68 bytes) and
// one with a pool tag that is not allowed.
TEST_F(ListRun, EarlyReadingListsExactlyWhatTumbexWrites)
{
    ClassBuilder trailing = classWithMethod();
    trailing.raw({0x01, 0x02});
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs = {
        {"with a method", classWithMethod().bytes()},
        {"lookup report", classWithLookupReport()},
        {"trailing bytes", trailing.bytes()},
        {"cut short", classWithMethod().prefix(30)},
        {"illegal tag", ClassBuilder().header(3).utf8("a").u1(13).u2(0).bytes()},
    };
    for (const char* sample : {"Sample.class", "Sample$Counter.class"})
        inputs.emplace_back(sample, readFileBytes(samplePath(sample)));

    for (const auto& [what, bytes] : inputs) {
        put("in.class", bytes);
        for (bool flat : {false, true}) {
            std::vector<std::string> tumbexArgs{"in.class", "out.lst"};
            std::vector<std::string> listArgs{"--early", "in.class"};
            // The two programs spell the flat style differently: a leading "-" for tumbex and "-f"
            // for tumbex-list. Both go in front of the other arguments.
            if (flat) {
                tumbexArgs.insert(tumbexArgs.begin(), "-");
                listArgs.insert(listArgs.begin(), "-f");
            }
            const Result expected = tumbex(tumbexArgs);
            const Result r = list(listArgs);
            EXPECT_EQ(r.out, withoutHeaderBox(file(cwd / "out.lst"))) << what << (flat ? " flat" : " braced");
            EXPECT_EQ(r.status, expected.status) << what;
            // Messages are compared for successful runs alone; for a failing input the listing and
            // the status have to agree, but not the wording.
            if (expected.status == 0) {
                EXPECT_EQ(r.err, asMessages(expected.out, "in.class")) << what;
            }
            // Removing the listing makes sure that the next comparison reads a file from its own
            // run and not one left by the previous style or input.
            fs::remove(cwd / "out.lst");
        }
    }
}

TEST_F(ListRun, WritesNoFileUnlessOneIsNamed)
{
    put("in.class", classWithMethod().bytes());
    Result r = list({"in.class"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with(endLine));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), std::vector<std::string>{"in.class"});

    // With both outputs named, standard output stays empty. The listing in out.lst must equal what
    // --flat prints, which also ties the short option to the long one, and the written-back class
    // must equal the input.
    r = list({"-f", "-o", "out.lst", "-w", "back.class", "in.class"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(file(cwd / "back.class"), file(cwd / "in.class"));
    // This extra run names no output file, so it adds nothing to the folder that the next line
    // counts.
    EXPECT_EQ(file(cwd / "out.lst"), list({"--flat", "in.class"}).out);
    EXPECT_EQ(files(), (std::vector<std::string>{"back.class", "in.class", "out.lst"}));
}

TEST_F(ListRun, StandardInputIsNamedByADash)
{
    put("in.class", classWithMethod().bytes());
    RunSetup fromFile;
    fromFile.stdinPath = (cwd / "in.class").string();
    // The dash may come before other options. The class arrives on standard input, and its listing
    // equals that of the same bytes read by name, since a single input gets no heading.
    const Result r = list({"-", "-w", "back.class"}, fromFile);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, list({"in.class"}).out);
    EXPECT_EQ(file(cwd / "back.class"), file(cwd / "in.class"));

    // No stdinPath is set here, and the program finds no bytes to read. The fault is therefore at
    // offset 0, and the message says "standard input" where a file name would stand.
    const Result empty = list({"-"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "tumbex-list: standard input: cut short: the class needs more bytes than the file holds (at offset 0x0000)\n");
}

TEST_F(ListRun, SeveralFilesEachAfterAHeadingAndAFailureStopsNoOther)
{
    put("a.class", classWithMethod().bytes());
    put("bad.class", classWithMethod().prefix(12));
    // The listing of a single input carries no heading, so it can be used as the expected body
    // below each heading.
    const std::string one = list({"a.class"}).out;
    const Result r = list({"a.class", "missing.class", "bad.class", "a.class"});
    EXPECT_EQ(r.status, 1);
    // The listing ends without a newline, so the first "\n" closes its last line and the second
    // makes the empty line before the next heading. The two failing inputs leave no heading
    // behind, and the file after them is still listed.
    EXPECT_EQ(r.out, "==> a.class <==\n" + one + "\n\n==> a.class <==\n" + one);
    EXPECT_EQ(r.err,
              "tumbex-list: missing.class: cannot open: No such file or directory\n"
              "tumbex-list: bad.class: cut short: the class needs more bytes than the file holds (at offset 0x000C)\n");
}

TEST_F(ListRun, FaultsOfTheInputAndTheirStatus)
{
    ClassBuilder trailing = classWithMethod();
    trailing.raw({0x00, 0x01, 0x02});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> input;
        int status;
        std::string err;
        // Whether anything reaches standard output is separate from the status: with trailing
        // bytes the class is listed and the run still fails.
        bool listed;
    };
    const std::vector<Case> cases = {
        {"trailing bytes", trailing.bytes(), 1,
         "tumbex-list: in.class: bytes after the end of the class, where the file should end (at offset 0x0044)\n", true},
        {"empty", {}, 1, "tumbex-list: in.class: cut short: the class needs more bytes than the file holds (at offset 0x0000)\n", false},
        {"lookup report", classWithLookupReport(), 0, "", true},
    };
    for (const Case& c : cases) {
        put("in.class", c.input);
        const Result r = list({"in.class"});
        EXPECT_EQ(r.status, c.status) << c.what;
        // For the lookup report just the start of the message is checked, so the empty err in its
        // case is a placeholder that is not compared.
        if (c.what != std::string("lookup report")) {
            EXPECT_EQ(r.err, c.err) << c.what;
        } else {
            EXPECT_TRUE(r.err.starts_with("tumbex-list: in.class: index 0x0000 names slot 0")) << r.err;
        }
        EXPECT_EQ(!r.out.empty(), c.listed) << c.what;
        // A listing that was printed for a failing class must lack the closing line. The trailing
        // bytes case shows this: its output is not empty, yet it does not end with endLine.
        EXPECT_EQ(r.out.ends_with(endLine), c.status == 0) << c.what;
    }
    // A length that claims more than the file holds stops the read where it is made.
    ClassBuilder claim;
    claim.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    // The Code attribute claims 0xFFFFFFFF bytes while 2 remain. The fault is told at the start of
    // the body: 37 bytes up to the fields, 2 for the method count, 8 for the member and 6 for the
    // attribute's name and length make 53, or 0x0035. Nothing is listed.
    claim.u2(1).member(0x0009, 1, 2, 1).u2(3).u4(0xFFFFFFFF).u2(0);
    put("in.class", claim.bytes());
    const Result claimed = list({"in.class"});
    EXPECT_EQ(claimed.status, 1);
    EXPECT_EQ(claimed.out, "");
    EXPECT_EQ(claimed.err, "tumbex-list: in.class: cut short: the class needs more bytes than the file holds (at offset 0x0035)\n");


}

// The same path is given twice, and each reading has to give its own report: a repeated input is
// neither skipped nor has its messages merged with the first.
TEST_F(ListRun, ReportsComeOncePerInputFile)
{
    put("a.class", classWithLookupReport());
    const Result r = list({"a.class", "a.class"});
    EXPECT_EQ(r.status, 0);
    const std::string report = "tumbex-list: a.class: index 0x0000 names slot 0";
    const std::size_t first = r.err.find(report);
    ASSERT_NE(first, std::string::npos) << r.err;
    // The search resumes one character after the first hit, so it can succeed only on a second
    // report.
    EXPECT_NE(r.err.find(report, first + 1), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\n\n"), std::string::npos) << "no empty lines among the messages";
}

TEST_F(ListRun, OutputsThatAreInputsOrEachOtherAreRefused)
{
    put("in.class", classWithMethod().bytes());
    // The link's target is relative and resolves within cwd/. Writing through link.class would
    // therefore replace in.class, although the two names differ.
    fs::create_symlink("in.class", cwd / "link.class");
    const std::string input = file(cwd / "in.class");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The outputs reach the input by its own name, through a link and by another spelling, so
    // comparing the argument strings would not catch them all. The message repeats the output as
    // it was typed. In the last case neither output is an input, but both are the same path.
    const std::vector<Case> cases = {
        {{"-o", "in.class", "in.class"}, "tumbex-list: in.class: refusing to write the listing over the input in.class\n"},
        {{"-o", "link.class", "in.class"},
         "tumbex-list: link.class: refusing to write the listing over the input in.class\n"},
        {{"-w", "./in.class", "in.class"},
         "tumbex-list: ./in.class: refusing to write the written-back class over the input in.class\n"},
        {{"-o", "x", "-w", "x", "in.class"},
         "tumbex-list: x: the listing and the written-back class would be one file\n"},
    };
    for (const Case& c : cases) {
        const Result r = list(c.args);
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        // A refusal has to come before any output is opened for writing: the input keeps its
        // bytes, and x is not even created.
        EXPECT_EQ(file(cwd / "in.class"), input);
        EXPECT_FALSE(exists("x"));
    }
    RunSetup intoInput;
    intoInput.stdoutPath = (cwd / "in.class").string();
    // Append mode without truncation matters: opening the file for the run leaves its bytes alone,
    // so the comparison at the end judges what the program itself did to it.
    intoInput.stdoutFlags = O_WRONLY | O_APPEND;
    const Result r = list({"in.class"}, intoInput);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tumbex-list: in.class: standard output is this input file; refusing to list over it\n");
    EXPECT_EQ(file(cwd / "in.class"), input);
}

TEST_F(ListRun, UsageErrorsHelpAndVersion)
{
    // The first element spells out its type so that the type of the whole list can be deduced; the
    // braced ones after it could not supply it. The cases are no arguments, an unknown option, an
    // option without its value, and -w with two inputs.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--nonsense", "a.class"}, {"-o"}, {"-w", "x", "a.class", "b.class"}}) {
        const Result r = list(args);
        // The empty argument list has no args[0] to show, so it gets a label of its own.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_TRUE(r.err.starts_with("tumbex-list: ")) << r.err;
        EXPECT_TRUE(r.err.ends_with("\n" + hint)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const Result help = list({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: tumbex-list [OPTION]... FILE...\n")) << help.out;
    EXPECT_NE(help.out.find("  -w, --write-back PATH"), std::string::npos);
    EXPECT_EQ(list({"-h"}).out, help.out);
    const Result version = list({"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tumbex-list 1.10\n");
    EXPECT_EQ(list({"--version"}).out, version.out);
}

TEST_F(ListRun, CurrentSampleListsAndComesBackByteForByte)
{
    const std::string sample = samplePath("Current.class");
    // The empty string stands for the default style: it adds no option, because an empty argument
    // would be passed on as an input name.
    for (const char* style : {"--flat", ""}) {
        std::vector<std::string> args{"-w", "back.class", sample};
        if (*style)
            args.insert(args.begin(), style);
        const Result r = list(args);
        EXPECT_EQ(r.status, 0) << style;
        EXPECT_EQ(r.err, "") << style;
        EXPECT_EQ(file(cwd / "back.class"), file(sample)) << style;
        EXPECT_TRUE(r.out.ends_with(endLine));
        EXPECT_EQ(r.out.find("? <--"), std::string::npos);
        EXPECT_NE(r.out.find("invokedynamic     0x0007 // #0:makeConcatWithConstants  Signature: (I)Ljava/lang/String;"),
                  std::string::npos);
        // The increment of 1000 does not fit the signed byte of a plain iinc, so the sample holds
        // the wide form, and the listing must show it under its own name.
        EXPECT_NE(r.out.find("iinc_w            0x0000 /*total*/,1000"), std::string::npos);
    }
    // The early reading does not accept this sample: it fails with status 1 and prints no part of
    // a listing.
    const Result early = list({"--early", sample});
    EXPECT_EQ(early.status, 1);
    EXPECT_EQ(early.out, "");
}

// A jar and a folder list every class they hold, each after its heading; an
// entry that cannot be read is told and makes the status 1.
TEST_F(ListRun, JarsAndFoldersListEveryClassTheyHold)
{
    const std::vector<std::uint8_t> one = classWithMethod().bytes();
    // libzip neither copies this buffer nor frees it (the last argument of zip_source_buffer is
    // 0), and it reads the bytes when zip_close writes the archive. The string must therefore live
    // until then.
    const std::string bytes = bytesAsString(one);
    int error = 0;
    zip_t* zip = zip_open((cwd / "t.jar").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const char* entry : {"p/A.class", "p/B.class"})
        zip_file_add(zip, entry, zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
    // The first 12 bytes end inside the length of the first pool string, which takes up bytes 11
    // and 12. Reading stops at offset 12, the 0x000C in the expected message.
    zip_file_add(zip, "p/Bad.class", zip_source_buffer(zip, bytes.data(), 12, 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
    put("in.class", one);
    const std::string single = list({"in.class"}).out;

    const Result jar = list({"t.jar"});
    EXPECT_EQ(jar.status, 1);
    // The failing entry shows up on standard error alone; no heading is printed for it.
    EXPECT_EQ(jar.out, "==> t.jar!/p/A.class <==\n" + single + "\n\n==> t.jar!/p/B.class <==\n" + single);
    EXPECT_EQ(jar.err, "tumbex-list: t.jar!/p/Bad.class: cut short: the class needs more bytes than the file holds (at offset 0x000C)\n");

    fs::create_directories(cwd / "out/q");
    fs::copy_file(cwd / "in.class", cwd / "out/q/C.class");
    // One class found in a folder still gets its heading, unlike one class file named directly.
    // The heading starts with the folder as it was given.
    const Result folder = list({"out"});
    EXPECT_EQ(folder.status, 0);
    EXPECT_EQ(folder.out, "==> out/q/C.class <==\n" + single);
    EXPECT_EQ(folder.err, "");
}

// --check lists nothing: one line per class that fails, differs or carries
// marks, then the summary, and the status 1 when any failed or differs. The
// listings are assembled back in the current reading, not in the early one.
TEST_F(ListRun, CheckTellsEveryClassThatFailsOrCarriesMarksAndSumsUp)
{
    fs::create_directory(cwd / "c");
    put("c/A.class", classWithMethod().bytes());
    put("c/B.class", classWithLookupReport());
    ClassBuilder trailing = classWithMethod();
    trailing.raw({0x01});
    put("c/C.class", trailing.bytes());
    put("c/D.class", classWithMethod().prefix(20));
    const Result r = list({"--check", "c"});
    EXPECT_EQ(r.status, 1);
    // The four classes split into A and B, which are listed, and C and D, which fail. B counts as
    // listed and identical as well as marked, so the marks are not a separate share of the total.
    // A passes without remark and has no line of its own.
    EXPECT_EQ(r.out,
              "marked: c/B.class\n"
              "failed: c/C.class (bytes after the end)\n"
              "failed: c/D.class (cut short)\n"
              "classes read: 4\n"
              "listed: 2\n"
              "written back identical: 2\nassembled back identical: 2\n"
              "with ? <-- marks: 1\n"
              "failed: 2 (bytes after the end: 1, cut short: 1)\n");
    EXPECT_NE(r.err.find("tumbex-list: c/C.class: bytes after the end of the class, where the file should end (at offset 0x0044)\n"),
              std::string::npos)
        << r.err;

    // Marks alone do not make a check fail: B is reported as marked and the status stays 0.
    const Result clean = list({"--check", "c/A.class", "c/B.class"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_TRUE(clean.out.ends_with("classes read: 2\nlisted: 2\nwritten back identical: 2\nassembled back identical: 2\nwith ? <-- marks: 1\nfailed: 0\n"))
        << clean.out;
    const Result early = list({"--early", "--check", "c/A.class"});
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(early.out, "classes read: 1\nlisted: 1\nwritten back identical: 1\nwith ? <-- marks: 0\nfailed: 0\n");
    // A check does not go together with writing a class back; asking for both is a usage error,
    // told by status 2.
    EXPECT_EQ(list({"--check", "-w", "x", "c/A.class"}).status, 2);
}

// --output-dir writes one listing per class below the folder, at its path
// with .lst, and never outside it: an entry whose name climbs out or is
// absolute is refused, and so is a listing that would replace another.
TEST_F(ListRun, OutputFolderHoldsOneListingPerClassAndNothingGoesOutside)
{
    const std::vector<std::uint8_t> one = classWithMethod().bytes();
    const std::string bytes = bytesAsString(one);
    int error = 0;
    zip_t* zip = zip_open((cwd / "t.jar").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    // The second and third names must be refused. The last one is untidy but stays inside, so it
    // is accepted, and its listing lands at the tidied path t.jar/q/B.lst.
    for (const char* entry : {"p/A.class", "../../x.class", "/abs/y.class", "./q//B.class"})
        zip_file_add(zip, entry, zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
    put("A.class", one);
    fs::create_directories(cwd / "classes/r");
    fs::copy_file(cwd / "A.class", cwd / "classes/r/C.class");
    const std::string single = list({"A.class"}).out;

    for (bool check : {false, true}) {
        std::error_code ignored;
        // Both passes start without the output folder, so the files found afterwards come from
        // that pass, and the refusal to replace A.lst concerns two inputs of one run.
        fs::remove_all(cwd / "out", ignored);
        std::vector<std::string> args{"--output-dir", "out", "t.jar", "classes", "A.class", "./A.class"};
        if (check)
            args.insert(args.begin(), "--check");
        const Result r = list(args);
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> written;
        for (const auto& entry : fs::recursive_directory_iterator(cwd / "out"))
            if (entry.is_regular_file())
                written.push_back(fs::relative(entry.path(), cwd / "out").string());
        std::sort(written.begin(), written.end());
        // A jar's name becomes a folder of the output, while a folder given as input is left out:
        // classes/r/C.class turns into r/C.lst. Both spellings of A.class lead to A.lst, so the
        // second is refused and just one file is there.
        EXPECT_EQ(written, (std::vector<std::string>{"A.lst", "r/C.lst", "t.jar/p/A.lst", "t.jar/q/B.lst"}));
        EXPECT_EQ(file(cwd / "out/t.jar/p/A.lst"), single);
        // Joined to out/t.jar the climbing name would land in cwd/, and joined to out/ one folder
        // higher, so both places are looked at besides the absolute path.
        EXPECT_FALSE(fs::exists(root / "x.lst") || fs::exists(cwd / "x.lst") || fs::exists("/abs/y.lst"));
        EXPECT_NE(r.err.find("tumbex-list: t.jar!/../../x.class: its name leads outside the output folder"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("tumbex-list: t.jar!//abs/y.class: its name leads outside"), std::string::npos);
        EXPECT_NE(r.err.find("tumbex-list: ./A.class: its listing out/A.lst would replace"), std::string::npos)
            << r.err;
        // Listings go to files, so standard output is empty unless --check prints its lines there.
        EXPECT_EQ(r.out.empty(), !check);
    }
    EXPECT_EQ(list({"--output-dir", "out", "-o", "x", "A.class"}).status, 2);
}

// Whatever the number of workers, a run writes the same bytes: listings and
// --check's lines in input order, each class's messages in that order too,
// the same listing files and the same status. The inputs mix classes that
// list, carry marks, are cut short or have bytes after them, a jar entry
// that cannot be read and one whose name leads outside the output folder,
// and a class much larger than the rest, so that workers finish out of turn.
TEST_F(ListRun, AnyNumberOfWorkersGivesTheSameOutput)
{
    // Where two long outputs part, shown briefly: a full diff of them would
    // take too long.
    const auto sameText = [](const std::string& first, const std::string& second) -> testing::AssertionResult {
        const auto [at, unused] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
        if (first == second)
            return testing::AssertionSuccess();
        const std::size_t offset = static_cast<std::size_t>(at - first.begin());
        // Up to 80 bytes before the difference are shown. A difference at byte 500 shows bytes 420
        // to 579 of both texts, and one at byte 30 starts from 0. The start never passes the end
        // of the shorter text, which substr requires.
        const std::size_t from = offset > 80 ? offset - 80 : 0;
        return testing::AssertionFailure() << "they part at byte " << offset << ":\n"
                                           << first.substr(from, 160) << "\n---\n" << second.substr(from, 160);
    };
    ClassBuilder trailing = classWithMethod();
    trailing.raw({0x01});
    ClassBuilder large;
    large.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    // The method body is 20000 bytes of opcode 0, nop, each an instruction of its own, so this one
    // class takes far more listing than its neighbours.
    large.u2(1).member(0x0009, 1, 2, 1).code(3, std::vector<std::uint8_t>(20000, 0x00)).u2(0);
    const std::vector<std::vector<std::uint8_t>> kinds{classWithMethod().bytes(), classWithLookupReport(),
                                                       trailing.bytes(), classWithMethod().prefix(20)};
    fs::create_directories(cwd / "many/p");
    put("many/p/Large.class", large.bytes());
    // The kinds take turns by i % 4, ten classes of each. C2 is therefore one with a byte after
    // its end, which the check on the messages below relies on.
    for (std::size_t i = 0; i < 40; ++i)
        put("many/p/C" + std::to_string(i) + ".class", kinds[i % kinds.size()]);
    const std::string good = bytesAsString(classWithMethod().bytes());
    int error = 0;
    zip_t* zip = zip_open((cwd / "t.jar").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const char* entry : {"a/A.class", "../../x.class", "a/B.class"})
        zip_file_add(zip, entry, zip_source_buffer(zip, good.data(), good.size(), 0), 0);
    zip_file_add(zip, "a/Cut.class", zip_source_buffer(zip, good.data(), 12, 0), 0);
    // Stored, and then changed, so that it fails its CRC.
    const zip_int64_t damaged = zip_file_add(zip, "a/Crc.class", zip_source_buffer(zip, "BAD-CLASS", 9, 0), 0);
    // Storing without compression keeps the text BAD-CLASS readable in the archive file, so it can
    // be found and changed there while the recorded CRC stays as it was.
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(damaged), ZIP_CM_STORE, 0);
    zip_file_add(zip, "a/D.class", zip_source_buffer(zip, good.data(), good.size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
    std::string jar = file(cwd / "t.jar");
    jar[jar.find("BAD-CLASS")] = 'X';
    put("t.jar", std::vector<std::uint8_t>(jar.begin(), jar.end()));
    put("One.class", classWithMethod().bytes());

    const std::vector<std::vector<std::string>> runs{
        {},
        {"-f"},
        {"--check"},
        {"--output-dir", "out"},
        {"--check", "--output-dir", "out"},
    };
    for (const std::vector<std::string>& options : runs) {
        std::vector<Result> results;
        std::vector<std::vector<std::string>> written;
        for (const char* jobs : {"1", "4"}) {
            std::error_code ignored;
            fs::remove_all(cwd / "out", ignored);
            std::vector<std::string> args = options;
            // Both spellings of One.class lead to the same listing file. With --output-dir the
            // second must be refused whichever worker gets to it first.
            args.insert(args.end(), {"-j", jobs, "many", "t.jar", "One.class", "./One.class"});
            results.push_back(list(args));
            std::vector<std::string> files;
            if (fs::exists(cwd / "out"))
                for (const auto& entry : fs::recursive_directory_iterator(cwd / "out"))
                    if (entry.is_regular_file())
                        files.push_back(fs::relative(entry.path(), cwd).string() + "\n" + file(entry.path()));
            // The order of a directory walk is not fixed, so the path and content pairs are sorted
            // before the two runs are compared one by one.
            std::sort(files.begin(), files.end());
            written.push_back(files);
        }
        // The number of options is added because two runs start with --check; they show as
        // "--check 1" and "--check 3".
        const std::string shown = options.empty() ? "(listing)" : options[0] + " " + std::to_string(options.size());
        EXPECT_EQ(results[0].status, 1) << shown;
        EXPECT_EQ(results[1].status, results[0].status) << shown;
        EXPECT_TRUE(sameText(results[1].out, results[0].out)) << shown;
        EXPECT_TRUE(sameText(results[1].err, results[0].err)) << shown;
        EXPECT_EQ(written[1].size(), written[0].size()) << shown;
        // The sizes were compared without stopping the test, so the loop goes by the smaller one
        // and cannot index past the end of either list.
        for (std::size_t i = 0; i < std::min(written[0].size(), written[1].size()); ++i)
            EXPECT_TRUE(sameText(written[1][i], written[0][i])) << shown;
        EXPECT_NE(results[0].err.find("many/p/C2.class: bytes after the end"), std::string::npos) << results[0].err;
        EXPECT_NE(results[0].err.find("t.jar!/a/Crc.class: cannot read it: CRC error"), std::string::npos)
            << results[0].err;
    }
    EXPECT_EQ(list({"-j", "0", "One.class"}).status, 2);
    EXPECT_EQ(list({"-j", "x", "One.class"}).status, 2);
}
