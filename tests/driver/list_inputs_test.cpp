// End-to-end runs of tumbex-list over inputs chosen on its command line:
// class names on a class path (-cp), entry paths, archives inside archives,
// globs and a release, through one process and through workers.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/InputFixtures.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// The fixture adds archives built from name and content pairs to the plain files. Its put takes
// the content as a string and hides any put of the base class, so these tests pass strings
// throughout.
class ListInputs : public ProgramRun {
protected:
    Result list(const std::vector<std::string>& args) { return runProgram(TUMBEX_LIST_BINARY, args, {}); }

    // The archive of the entries at cwd/name, its bytes.
    std::string archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const fs::path at = cwd / name;
        fs::create_directories(at.parent_path());
        int error = 0;
        zip_t* zip = zip_open(at.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // A function that returns a value cannot use the ASSERT macros, so a failure is recorded
        // here and the function goes on.
        EXPECT_NE(zip, nullptr);
        // The sources point into the caller's entries, which outlive zip_close, where libzip reads
        // them. Returning the finished archive as a string lets it be an entry of another one.
        for (const auto& [entry, bytes] : entries)
            zip_file_add(zip, entry.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
        EXPECT_EQ(zip_close(zip), 0);
        return bytesAsString(readFileBytes(at.string()));
    }
    void put(const std::string& name, const std::string& bytes)
    {
        fs::create_directories((cwd / name).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a program is run on it.
        std::ofstream(cwd / name, std::ios::binary) << bytes;
    }
};

TEST_F(ListInputs, ClassNamesAreFoundOnTheClassPath)
{
    put("classes/p/A.class", namedClass("p/A"));
    // The jar's p/A.class has a different class inside, so taking it instead of the one in
    // classes/ would change the listing. The first place on the path that has the name must win.
    archive("lib.jar", {{"p/A.class", namedClass("shadowed")}, {"q/B$C.class", namedClass("q/B$C")}});
    const std::string direct = list({"classes/p/A.class"}).out;
    for (const char* option : {"-cp", "--class-path"}) {
        const Result r = list({option, "classes:lib.jar", "p.A"});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, direct);
    }
    // The two options add up in the order given: lib.jar comes first and supplies p/A, although
    // classes has it too. Names are accepted with slashes or dots, and the $ stays part of the
    // name.
    const Result both = list({"-cp", "lib.jar", "--class-path", "classes", "p/A", "q.B$C"});
    EXPECT_EQ(headings(both.out), (std::vector<std::string>{"lib.jar!/p/A.class", "lib.jar!/q/B$C.class"}));

    const Result missing = list({"--system", "none", "-cp", "classes:lib.jar", "p.Missing", "p.A"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tumbex-list: p.Missing: no such class on the class path (classes:lib.jar)\n");
    EXPECT_EQ(headings(missing.out), std::vector<std::string>{"classes/p/A.class"});
    // The missing class gets a failed line but does not count as read, so the summary says 1 for
    // two names.
    const Result check = list({"--check", "-j", "2", "-cp", "classes", "p.Missing", "p.A"});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.out.starts_with("failed: p.Missing (unreadable)\nclasses read: 1\n")) << check.out;

    // Without -cp, the current folder; a missing file keeps its own message.
    put("p/A.class", namedClass("p/A"));
    EXPECT_EQ(list({"p.A"}).out, direct);
    EXPECT_EQ(list({"Gone.class"}).err, "tumbex-list: Gone.class: cannot open: No such file or directory\n");
}

TEST_F(ListInputs, EntryPathsNestedArchivesGlobsAndReleaseOnAnyNumberOfWorkers)
{
    const std::string inner = archive("scratch/inner.jar", {{"p/B.class", namedClass("p/B")}});
    archive("app.jar", {{"A.class", namedClass("A")},
                        {"lib/inner.jar", inner},
                        {"META-INF/MANIFEST.MF", "Multi-Release: true\r\n"},
                        {"META-INF/versions/17/A.class", namedClass("A17")}});
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> headings;
    };
    // With no release both copies of A are listed, in archive order. Release 21 takes the copy for
    // 17 in place of the plain one, and release 11 is below 17 and keeps the plain one. The
    // exclude case shows that a glob does not drop an entry named outright, and the last case that
    // separate entry paths follow the command line's order.
    const std::vector<Case> cases{
        {{"app.jar"},
         {"app.jar!/A.class", "app.jar!/lib/inner.jar!/p/B.class", "app.jar!/META-INF/versions/17/A.class"}},
        {{"--release", "21", "app.jar"}, {"app.jar!/lib/inner.jar!/p/B.class", "app.jar!/META-INF/versions/17/A.class"}},
        {{"--release", "11", "app.jar"}, {"app.jar!/A.class", "app.jar!/lib/inner.jar!/p/B.class"}},
        {{"--include", "lib/*", "app.jar"}, {"app.jar!/lib/inner.jar!/p/B.class"}},
        {{"--exclude", "lib/*", "--exclude", "META-INF/*", "app.jar", "app.jar!/lib/inner.jar!/p/B.class"},
         {"app.jar!/A.class", "app.jar!/lib/inner.jar!/p/B.class"}},
        {{"app.jar!/lib/inner.jar", "app.jar!/A.class"}, {"app.jar!/lib/inner.jar!/p/B.class", "app.jar!/A.class"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const Result one = list([&] { auto args = c.args; args.insert(args.begin(), {"-j", "1"}); return args; }());
        const Result four = list([&] { auto args = c.args; args.insert(args.begin(), {"-j", "4"}); return args; }());
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.err, "");
        EXPECT_EQ(headings(one.out), c.headings);
        EXPECT_EQ(four.out, one.out);
        EXPECT_EQ(four.err, one.err);
    }
}

TEST_F(ListInputs, AnEntryPathsArchiveIsAnInputAndBadValuesAreUsageErrors)
{
    const std::string before = archive("app.jar", {{"A.class", namedClass("A")}});
    // The input is an entry, but the file at risk is the archive around it. The message names the
    // output and the full entry path, and the archive must keep its bytes.
    const Result r = list({"-o", "app.jar", "app.jar!/A.class"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tumbex-list: app.jar: refusing to write the listing over the input app.jar!/A.class\n");
    EXPECT_EQ(bytesAsString(readFileBytes((cwd / "app.jar").string())), before);
    // Zero and a word are refused as releases, and --include lacks its value. Each list has at
    // least two elements, so args[1] can label a failure.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--release", "0", "app.jar"},
                                                 {"--release", "x", "app.jar"}, {"app.jar", "--include"}}) {
        const Result usage = list(args);
        EXPECT_EQ(usage.status, 2) << args[1];
        EXPECT_TRUE(usage.err.starts_with("tumbex-list: ")) << usage.err;
    }
}

}  // namespace
