// End-to-end runs of tumbex-list over inputs and outputs that misbehave: a
// class that is not one, an archive on standard input, a write-back that
// cannot take the input, outputs that cannot be written, and folders that
// hold more than regular files.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

const std::string hint = "Try 'tumbex-list --help' for more information.\n";
const std::string endLine = "/* --- END --- */";

// One method whose Code holds `code`; pool: 1 "m", 2 "()V", 3 "Code".
std::vector<std::uint8_t> classWithCode(const std::vector<std::uint8_t>& code = {0xB1})
{
    ClassBuilder b;
    b.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    b.u2(1).member(0x0009, 1, 2, 1).code(3, code).u2(0);
    return b.bytes();
}

std::vector<std::uint8_t> withMagic(std::vector<std::uint8_t> bytes, std::uint32_t magic)
{
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(magic >> (24 - 8 * i));
    return bytes;
}

class Behaviour : public ProgramRun {
protected:
    Result list(const std::vector<std::string>& args, const RunSetup& setup = {})
    {
        return runProgram(TUMBEX_LIST_BINARY, args, setup);
    }
    RunSetup fromStandardInput(const std::string& name) const
    {
        RunSetup setup;
        setup.stdinPath = (cwd / name).string();
        return setup;
    }
    void jar(const std::string& name, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries)
    {
        int error = 0;
        zip_t* zip = zip_open((cwd / name).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(zip, nullptr);
        for (const auto& [entry, bytes] : entries)
            zip_file_add(zip, entry.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    std::vector<std::string> filesBelow(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(cwd / folder))
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), cwd).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

// The class is still listed and written back, but its magic is marked, told
// once before any other fault, and fails the run and the check.
TEST_F(Behaviour, ForeignMagicIsMarkedToldOnceAndFails)
{
    const std::string told = "tumbex-list: in.class: not a class file: its magic is 0xDEADBEEF, expected "
                             "0xCAFEBABE (at offset 0x0000)\n";
    const std::string marked = "    magic                 0xDEADBEEF        ? <--\n";
    put("in.class", withMagic(classWithCode(), 0xDEADBEEF));
    Result r = list({"-w", "back.class", "in.class"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with(marked)) << r.out.substr(0, 100);
    EXPECT_TRUE(r.out.ends_with(endLine));
    EXPECT_EQ(r.err, told);
    EXPECT_EQ(file(cwd / "back.class"), file(cwd / "in.class"));
    EXPECT_TRUE(list({"-f", "in.class"}).out.starts_with(marked));

    r = list({"--check", "in.class"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "failed: in.class (not a class file)\nclasses read: 1\nlisted: 0\nwritten back identical: 0\nassembled back identical: 0\n"
                     "with ? <-- marks: 0\nfailed: 1 (not a class file: 1)\n");
    EXPECT_EQ(r.err, told);

    // The early reading reads the magic as it always has.
    r = list({"--early", "in.class"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("? <--"), std::string::npos);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string firstMessage;
        const char* kind;
    };
    const std::vector<Case> cases = {
        {"cut within the magic", {0xCA, 0xFE, 0xBA}, "tumbex-list: in.class: cut short", "cut short"},
        {"text", {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
         "tumbex-list: in.class: not a class file: its magic is 0x68656C6C, expected 0xCAFEBABE (at offset 0x0000)\n",
         "not a class file"},
        // The read ends within the header, after the magic: it is told all the same.
        {"cut after a foreign magic", {'h', 'e', 'l', 'l', 'o'},
         "tumbex-list: in.class: not a class file: its magic is 0x68656C6C, expected 0xCAFEBABE (at offset 0x0000)\n",
         "not a class file"},
        {"the class magic", classWithCode(), "", nullptr},
    };
    for (const Case& c : cases) {
        put("in.class", c.bytes);
        r = list({"--check", "in.class"});
        EXPECT_TRUE(r.err.starts_with(c.firstMessage)) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("not a class file"), r.err.rfind("not a class file")) << c.what;
        if (c.kind) {
            EXPECT_NE(r.out.find(std::string("failed: in.class (") + c.kind + ")\n"), std::string::npos)
                << c.what << ": " << r.out;
        } else {
            EXPECT_EQ(r.status, 0) << c.what;
        }
    }
}

// Standard input that starts like a zip archive is one: its classes are
// listed, checked and written below an output folder as an archive's.
TEST_F(Behaviour, ArchiveOnStandardInputIsListedAsAnArchive)
{
    const std::vector<std::uint8_t> one = classWithCode();
    jar("t.jar", {{"p/A.class", one}, {"README", {'x'}}, {"p/B.class", one}});
    put("in.class", one);
    const std::string single = list({"in.class"}).out;

    Result r = list({"-"}, fromStandardInput("t.jar"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "==> standard input!/p/A.class <==\n" + single + "\n\n==> standard input!/p/B.class <==\n" + single);

    r = list({"--check", "-j", "4", "-"}, fromStandardInput("t.jar"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("classes read: 2\n")) << r.out;

    r = list({"--output-dir", "out", "-"}, fromStandardInput("t.jar"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(filesBelow("out"), (std::vector<std::string>{"out/standard-input/p/A.lst", "out/standard-input/p/B.lst"}));
    EXPECT_EQ(file(cwd / "out/standard-input/p/A.lst"), single);

    put("damaged.jar", {'P', 'K', 0x03, 0x04, 0x00, 0x01});
    r = list({"-"}, fromStandardInput("damaged.jar"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("tumbex-list: standard input: cannot read it as an archive: ")) << r.err;
    EXPECT_EQ(r.out, "");
}

// Only one class can be written back: a folder, an archive (on standard
// input too) or several FILEs are a usage error, and nothing is written.
TEST_F(Behaviour, WriteBackOfManyClassesIsAUsageErrorBeforeAnythingIsWritten)
{
    jar("t.jar", {{"p/A.class", classWithCode()}});
    fs::create_directory(cwd / "d");
    put("d/A.class", classWithCode());
    put("A.class", classWithCode());
    struct Case {
        std::vector<std::string> args;
        const char* stdinFile;
    };
    const std::vector<Case> cases = {
        {{"-o", "out.lst", "-w", "back.class", "t.jar"}, nullptr},
        {{"-o", "out.lst", "-w", "back.class", "d"}, nullptr},
        {{"-o", "out.lst", "-w", "back.class", "A.class", "A.class"}, nullptr},
        {{"-o", "out.lst", "-w", "back.class", "-"}, "t.jar"},
    };
    for (const Case& c : cases) {
        const Result r = list(c.args, c.stdinFile ? fromStandardInput(c.stdinFile) : RunSetup{});
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_TRUE(r.err.starts_with("tumbex-list: --write-back takes one")) << r.err;
        EXPECT_TRUE(r.err.ends_with("\n" + hint)) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(exists("back.class") || exists("out.lst")) << c.args.back();
    }
}

// The first write that fails ends the run: one message naming the error,
// status 1, whatever the output and the number of workers.
TEST_F(Behaviour, FirstFailedWriteEndsTheRunWithOneMessage)
{
    fs::create_directory(cwd / "d");
    for (int i = 0; i < 30; ++i)
        put("d/C" + std::to_string(i) + ".class", classWithCode());
    const std::string full = "cannot write: No space left on device\n";
    RunSetup toFull;
    toFull.stdoutPath = "/dev/full";
    toFull.stdoutFlags = O_WRONLY;
    struct Case {
        std::vector<std::string> args;
        RunSetup setup;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"-o", "/dev/full", "-j", "1", "d"}, {}, "tumbex-list: /dev/full: " + full},
        {{"-o", "/dev/full", "-j", "4", "d"}, {}, "tumbex-list: /dev/full: " + full},
        {{"-j", "1", "d"}, toFull, "tumbex-list: standard output: " + full},
        {{"-j", "4", "d"}, toFull, "tumbex-list: standard output: " + full},
        {{"--check", "-j", "4", "d"}, toFull, "tumbex-list: standard output: " + full},
        {{"-w", "/dev/full", "d/C0.class"}, {}, "tumbex-list: /dev/full: " + full},
    };
    for (const Case& c : cases) {
        const Result r = list(c.args, c.setup);
        EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1];
    }
}

// A written-back class that cannot be written whole is taken away again,
// and a listing file that cannot be written ends the run as well.
TEST_F(Behaviour, FailedWritesToFilesLeaveNoPartialClass)
{
    fs::create_directory(cwd / "d");
    put("d/A.class", classWithCode());
    put("d/Large.class", classWithCode(std::vector<std::uint8_t>(20000, 0x00)));
    put("d/Z.class", classWithCode());
    RunSetup limited;
    limited.fileSize = 16 << 10;
    limited.stdoutPath = "/dev/null";
    const Result r = list({"-w", "back.class", "d/Large.class"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tumbex-list: back.class: cannot write: File too large\n");
    EXPECT_FALSE(exists("back.class"));

    for (const char* jobs : {"1", "4"}) {
        std::error_code ignored;
        fs::remove_all(cwd / "out", ignored);
        const Result folder = list({"-j", jobs, "--output-dir", "out", "d"}, limited);
        EXPECT_EQ(folder.status, 1) << jobs;
        EXPECT_EQ(folder.err, "tumbex-list: out/Large.lst: cannot write: File too large\n") << jobs;
        EXPECT_TRUE(exists("out/A.lst")) << jobs;
    }
}

// A folder walk opens regular files only: a FIFO, a socket or a device
// named *.class is told and skipped, never waited on; a link to a class
// file is followed. A FIFO named on the command line is read as ever.
TEST_F(Behaviour, FolderWalkOpensOnlyRegularFiles)
{
    fs::create_directory(cwd / "d");
    put("d/A.class", classWithCode());
    fs::create_symlink("A.class", cwd / "d/L.class");
    fs::create_symlink("/dev/null", cwd / "d/n.class");
    ASSERT_EQ(mkfifo((cwd / "d/p.class").c_str(), 0644), 0);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (cwd / "d/s.class").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(socketFd);

    const std::string skipped = "tumbex-list: d/n.class: not a regular file; skipped\n"
                                "tumbex-list: d/p.class: not a regular file; skipped\n"
                                "tumbex-list: d/s.class: not a regular file; skipped\n";
    put("in.class", classWithCode());
    const std::string single = list({"in.class"}).out;
    RunSetup bounded;
    bounded.timeoutSeconds = 20;
    for (const char* jobs : {"1", "4"}) {
        Result r = list({"-j", jobs, "d"}, bounded);
        EXPECT_EQ(r.status, 0) << jobs;
        EXPECT_EQ(r.err, skipped) << jobs;
        EXPECT_EQ(r.out, "==> d/A.class <==\n" + single + "\n\n==> d/L.class <==\n" + single) << jobs;
        r = list({"--check", "-j", jobs, "d"}, bounded);
        EXPECT_EQ(r.status, 0) << jobs;
        EXPECT_EQ(r.out, "classes read: 2\nlisted: 2\nwritten back identical: 2\nassembled back identical: 2\nwith ? <-- marks: 0\nfailed: 0\n")
            << jobs;
    }

    // A writer for the FIFO, itself bounded in time.
    std::fflush(nullptr);
    const pid_t writer = fork();
    if (writer == 0) {
        alarm(20);
        const std::string bytes = file(cwd / "in.class");
        const int fifo = open((cwd / "d/p.class").c_str(), O_WRONLY);
        _exit(fifo >= 0 && write(fifo, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
    }
    ASSERT_GT(writer, 0);
    const Result named = list({"d/p.class"}, bounded);
    int writerStatus = 0;
    waitpid(writer, &writerStatus, 0);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, single);
}

// A jar behind a launcher script is listed whole; an entry of a repeated
// name is told and the first kept, in this process and on workers alike.
TEST_F(Behaviour, LauncherJarsAndRepeatedEntriesAreListed)
{
    const std::vector<std::uint8_t> one = classWithCode();
    jar("t.jar", {{"p/A.clasz", one}, {"p/B.class", one}, {"p/A.class", one}});
    std::string bytes = file(cwd / "t.jar");
    for (std::size_t at; (at = bytes.find("p/A.clasz")) != std::string::npos;)
        bytes.replace(at, 9, "p/A.class");
    const std::string script = "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n";
    bytes.insert(0, script);
    put("app.jar", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const std::string told = "tumbex-list: app.jar!/p/A.class: a second entry of this name; not read (the first is kept)\n";
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        Result r = list({"-j", jobs, "--check", "app.jar"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, told);
        EXPECT_TRUE(r.out.starts_with("failed: app.jar!/p/A.class (unreadable)\nclasses read: 2\n")) << r.out;
        r = list({"-j", jobs, "--output-dir", "out", "app.jar"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, told);
        EXPECT_EQ(filesBelow("out"), (std::vector<std::string>{"out/app.jar/p/A.lst", "out/app.jar/p/B.lst"}));
    }
}
