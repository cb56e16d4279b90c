// End-to-end runs of tumbex-list over outputs that are not what they seem:
// links and hard links where a listing goes, outputs that are inputs under
// another name, and outputs that cannot be written whole. Every file the
// run did not make is compared, byte for byte, with what it held before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// One method whose Code holds `code`.
std::vector<std::uint8_t> classWithCode(const std::vector<std::uint8_t>& code = {0xB1})
{
    ClassBuilder b;
    b.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    b.u2(1).member(0x0009, 1, 2, 1).code(3, code).u2(0);
    return b.bytes();
}

// Every file below a folder, links not followed: its bytes, or where a
// link points, by its path below the folder.
using Snapshot = std::map<std::string, std::string>;

class Outputs : public ProgramRun {
protected:
    Result list(const std::vector<std::string>& args, const RunSetup& setup = {})
    {
        return runProgram(TUMBEX_LIST_BINARY, args, setup);
    }
    Snapshot snapshot() const
    {
        Snapshot files;
        for (const auto& entry : fs::recursive_directory_iterator(cwd)) {
            const std::string name = fs::relative(entry.path(), cwd).string();
            if (entry.is_symlink())
                files[name] = "link to " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                files[name] = file(entry.path());
        }
        return files;
    }
    void clear()
    {
        for (const auto& entry : fs::directory_iterator(cwd))
            fs::remove_all(entry.path());
    }
    void folder(const std::string& name) { fs::create_directories(cwd / name); }
    void link(const std::string& target, const std::string& name) { fs::create_symlink(target, cwd / name); }
    void hardLink(const std::string& target, const std::string& name) { fs::create_hard_link(cwd / target, cwd / name); }
    void text(const std::string& name, const std::string& bytes)
    {
        put(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    void jar(const std::string& name)
    {
        const std::vector<std::uint8_t> bytes = classWithCode();
        int error = 0;
        zip_t* zip = zip_open((cwd / name).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(zip, nullptr);
        zip_file_add(zip, "p/C.class", zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    RunSetup fromStandardInput(const std::string& name) const
    {
        RunSetup setup;
        setup.stdinPath = (cwd / name).string();
        return setup;
    }
    RunSetup toStandardOutput(const std::string& name, int flags) const
    {
        RunSetup setup;
        setup.stdoutPath = (cwd / name).string();
        setup.stdoutFlags = flags;
        return setup;
    }
};

}  // namespace

// A listing is never written through a link, onto an input, or outside the
// output folder: a link where a folder or the listing goes, and a listing
// that is an input under another name, are refused with a message, and the
// rest goes on; a hard link at the name is replaced, never written into.
// Outputs that are inputs under another guise refuse the whole run.
TEST_F(Outputs, OutputsNeverReachAnInputOrLeaveTheirFolder)
{
    const std::string single = [&] {
        put("C.class", classWithCode());
        return list({"C.class"}).out;
    }();
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::string> args;
        std::function<RunSetup()> setup;
        std::string err;
        int status;
        std::vector<std::string> made;   // the files the run writes, with the listing of C.class
    };
    const auto none = [] { return RunSetup{}; };
    const std::string tell = "tumbex-list: ";
    const std::vector<Case> cases = {
        {"a folder link where an archive's folder goes",
         [&] {
             folder("outside");
             folder("D");
             link("../outside", "D/a.jar");
             jar("a.jar");
         },
         {"--output-dir", "D", "a.jar"}, none,
         tell + "a.jar!/p/C.class: its folder D/a.jar is a link; not listed\n", 1, {}},
        {"a link where the listing goes",
         [&] {
             folder("D");
             link("../outside/victim", "D/C.lst");
         },
         {"--output-dir", "D", "C.class"}, none, tell + "C.class: its listing D/C.lst is a link; not listed\n", 1, {}},
        {"a hard link where the listing goes",
         [&] {
             folder("D");
             hardLink("outside/victim", "D/C.lst");
         },
         {"--output-dir", "D", "C.class"}, none, "", 0, {"D/C.lst"}},
        {"-o a class inside a folder input", [] {}, {"-o", "d/k.class", "d"}, none,
         tell + "d/k.class: refusing to write the listing over the input d/k.class\n", 1, {}},
        {"standard output appended to a class inside a folder input", [] {}, {"d"},
         [&] { return toStandardOutput("d/k.class", O_WRONLY | O_APPEND); },
         tell + "d/k.class: standard output is this input file; refusing to list over it\n", 1, {}},
        {"-o the file behind standard input", [] {}, {"-o", "x.class", "-"}, [&] { return fromStandardInput("x.class"); },
         tell + "x.class: refusing to write the listing over the input standard input\n", 1, {}},
        {"standard output opened onto the file behind standard input", [] {}, {"-"},
         [&] {
             RunSetup setup = toStandardOutput("x.class", O_RDWR);
             setup.stdinPath = (cwd / "x.class").string();
             return setup;
         },
         tell + "standard input: standard output is this input file; refusing to list over it\n", 1, {}},
        {"an input named beside its listing", [] {}, {"--output-dir", "d", "d/C.lst", "d/C.class"}, none,
         tell + "d/C.class: its listing d/C.lst is the input d/C.lst; not listed\n", 1, {"d/C.lst.lst"}},
        {"a listing that links to its class", [&] {
             fs::remove(cwd / "d/C.lst");
             link("C.class", "d/C.lst");
         }, {"--output-dir", "d", "d/C.class"},
         none, tell + "d/C.class: its listing d/C.lst is a link; not listed\n", 1, {}},
        {"a listing that is a hard link of a class in a folder input", [&] { hardLink("d/k.class", "out/k.lst"); },
         {"--output-dir", "out", "d"}, none,
         tell + "d/k.class: its listing out/k.lst is the input d/k.class; not listed\n", 1,
         {"out/C.lst"}},
    };
    for (const char* jobs : {"1", "4"}) {
        for (const Case& c : cases) {
            clear();
            folder("outside");
            folder("out");
            folder("d");
            text("outside/victim", "victim\n");
            put("C.class", classWithCode());
            put("x.class", classWithCode());
            put("d/k.class", classWithCode());
            put("d/C.class", classWithCode());
            put("d/C.lst", classWithCode());
            c.setUp();
            const Snapshot before = snapshot();
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), {"-j", jobs});
            const Result r = list(args, c.setup());
            EXPECT_EQ(r.status, c.status) << c.what << " -j " << jobs;
            EXPECT_EQ(r.err, c.err) << c.what << " -j " << jobs;
            Snapshot expected = before;
            for (const std::string& made : c.made)
                expected[made] = single;
            EXPECT_EQ(snapshot(), expected) << c.what << " -j " << jobs;
        }
    }
}

// A write that fails (here past the largest file the run may write, as on
// a full disk) names its error once and ends the run; the output it was
// writing is taken away and what was at its name before stays as it was.
// No empty, partial or temporary file is left, whatever the workers.
TEST_F(Outputs, FailedWriteLeavesNoEmptyPartialOrTemporaryFile)
{
    folder("d");
    for (int i = 0; i < 60; ++i) {
        const std::string name = "d/C" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".class";
        put(name, i == 30 ? classWithCode(std::vector<std::uint8_t>(20000, 0x00)) : classWithCode());
    }
    put("C.class", classWithCode());
    const std::string single = list({"C.class"}).out;
    RunSetup limited;
    limited.fileSize = 16 << 10;
    limited.stdoutPath = "/dev/null";
    const std::string tooLarge = "cannot write: File too large\n";
    for (const char* jobs : {"1", "4"}) {
        fs::remove_all(cwd / "out");
        const Result r = list({"-j", jobs, "--output-dir", "out", "d"}, limited);
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.err, "tumbex-list: out/C30.lst: " + tooLarge) << jobs;
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(cwd / "out")) {
            written.push_back(entry.path().filename().string());
            EXPECT_TRUE(file(entry.path()) == single) << entry.path() << " is not a whole listing";
        }
        std::sort(written.begin(), written.end());
        ASSERT_GE(written.size(), 30u) << jobs;
        EXPECT_EQ(written[29], "C29.lst");
        EXPECT_TRUE(written.size() == 30 || written[30] > "C30.lst") << jobs;
        if (jobs == std::string("1")) {
            EXPECT_EQ(written.size(), 30u);
        }
    }

    text("out.lst", "old listing\n");
    text("back.class", "old class\n");
    const Snapshot before = snapshot();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    for (const Case& c : std::vector<Case>{
             {{"-o", "out.lst", "d/C30.class"}, "tumbex-list: out.lst: " + tooLarge},
             {{"-o", "out.lst", "-j", "4", "d"}, "tumbex-list: out.lst: " + tooLarge},
             {{"-o", "new.lst", "d"}, "tumbex-list: new.lst: " + tooLarge},
             {{"-w", "back.class", "d/C30.class"}, "tumbex-list: back.class: " + tooLarge},
         }) {
        const Result r = list(c.args, limited);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(snapshot(), before) << c.args[1];
    }
}

// The outputs made as before: -o, -w and a listing below the output folder
// written whole, a link or a hard link at the name replaced by the new file
// (the file it led to untouched), a replaced file's permissions kept; a
// device or standard output named by -o written as it is.
TEST_F(Outputs, OutputsReplaceWhatIsAtTheirNames)
{
    put("C.class", classWithCode());
    const std::string single = list({"C.class"}).out;
    folder("outside");
    folder("out");
    text("outside/victim", "victim\n");
    text("outside/other", "other\n");
    link("outside/victim", "linked.lst");
    hardLink("outside/other", "back.class");
    hardLink("outside/victim", "out/C.lst");
    text("kept.lst", "old\n");
    fs::permissions(cwd / "kept.lst", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    Result r = list({"-o", "linked.lst", "-w", "back.class", "C.class"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::is_symlink(cwd / "linked.lst"));
    EXPECT_EQ(file(cwd / "linked.lst"), single);
    EXPECT_EQ(file(cwd / "back.class"), file(cwd / "C.class"));
    r = list({"--output-dir", "out", "C.class"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file(cwd / "out/C.lst"), single);
    EXPECT_EQ(file(cwd / "outside/victim"), "victim\n");
    EXPECT_EQ(file(cwd / "outside/other"), "other\n");

    r = list({"-o", "kept.lst", "C.class"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file(cwd / "kept.lst"), single);
    EXPECT_EQ(fs::status(cwd / "kept.lst").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    EXPECT_EQ(list({"-o", "/dev/null", "C.class"}).status, 0);
    r = list({"-o", "/dev/stdout", "C.class"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, single);
    const std::vector<std::string> left = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(cwd))
            if (entry.path().filename().string().find(".tumbex-") != std::string::npos)
                names.push_back(entry.path().string());
        return names;
    }();
    EXPECT_EQ(left, std::vector<std::string>{});
}

namespace {
// A run ended by a signal while its output is under way takes the output's
// temporary file away: nothing is left beside the name, which stays as it
// was. The run waits in opening a FIFO that no one writes to, its -o file
// already made under its temporary name.
TEST_F(Outputs, ASignalTakesTheTemporaryFileAway)
{
    ASSERT_EQ(mkfifo((cwd / "p.class").c_str(), 0644), 0);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::fflush(nullptr);
        const pid_t run = fork();
        if (run == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0 ||
                chdir(cwd.c_str()) != 0)
                _exit(126);
            ::signal(SIGINT, SIG_DFL);
            alarm(60);
            execl(TUMBEX_LIST_BINARY, TUMBEX_LIST_BINARY, "-o", "out.lst", "p.class", nullptr);
            _exit(127);
        }
        ASSERT_GT(run, 0);
        const auto temporaries = [&] {
            std::vector<std::string> found;
            for (const fs::directory_entry& entry : fs::directory_iterator(cwd))
                if (entry.path().filename().string().starts_with(".out.lst.tumbex-"))
                    found.push_back(entry.path().filename().string());
            return found;
        };
        for (int wait = 0; wait < 2000 && temporaries().empty(); ++wait)
            usleep(5000);
        EXPECT_EQ(temporaries().size(), 1u);
        ASSERT_EQ(kill(run, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(temporaries().empty());
        EXPECT_FALSE(fs::exists(cwd / "out.lst"));
    }
}
}  // namespace
