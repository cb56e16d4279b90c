// End-to-end runs of tumbex-list where memory is what is at stake: listings
// many times the size of their class, streamed rather than held, in this
// process and on workers; a class that runs out of memory; a class over the
// one size cap; workers that outlive their parent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Fields of `attributes` attributes each, all of name index 0 and no body:
// six bytes of class for more than a hundred of listing, and a mark.
std::vector<std::uint8_t> fieldsOfUnnamedAttributes(std::uint16_t fields, std::uint16_t attributes)
{
    ClassBuilder b;
    b.header(5).utf8("C").utf8("f").utf8("I").classRef(1).classInfo(0x0021, 4, 0).u2(0);
    b.u2(fields);
    for (std::uint32_t f = 0; f < fields; ++f) {
        b.member(0x0001, 2, 3, attributes);
        for (std::uint32_t a = 0; a < attributes; ++a)
            b.u2(0).u4(0);
    }
    b.u2(0).u2(0);
    return b.bytes();
}

// One method whose Code is a return; pool: 1 "m", 2 "()V", 3 "Code".
std::vector<std::uint8_t> smallClass()
{
    ClassBuilder b;
    b.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    b.u2(1).member(0x0009, 1, 2, 1).code(3, {0xB1}).u2(0);
    return b.bytes();
}

std::string unnamedMark(const std::string& name)
{
    return "tumbex-list: " + name +
           ": index 0x0000 names slot 0, which holds no entry, where a Utf8 entry was expected; shown as ? <-- "
           "(at offset 0x002B)\n";
}

// Address-space limits mean nothing under the sanitizers, which reserve
// terabytes of shadow memory up front.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool limitsHold = false;
#else
constexpr bool limitsHold = true;
#endif

class Memory : public ProgramRun {
protected:
    // d/a.class and d/b.class, of 1.7 MB each and a listing of 42 MB; returns their bytes.
    std::vector<std::uint8_t> putTwoLargeClasses()
    {
        fs::create_directory(cwd / "d");
        const std::vector<std::uint8_t> big = fieldsOfUnnamedAttributes(65535, 3);
        put("d/a.class", big);
        put("d/b.class", big);
        return big;
    }

    Result list(const std::vector<std::string>& args, rlim_t addressSpace = RLIM_INFINITY)
    {
        RunSetup setup;
        setup.addressSpace = addressSpace;
        setup.timeoutSeconds = 60;
        return runProgram(TUMBEX_LIST_BINARY, args, setup);
    }

    // The least address space, in quarter MiB steps, in which the run tells
    // `text`, and half a MiB more: more memory takes a class at least as
    // far. Derived at each run, so that the limits follow the model's size.
    rlim_t leastToTell(const std::vector<std::string>& args, const std::string& text)
    {
        rlim_t low = 8 * 4;
        rlim_t high = 64 * 4;
        while (low < high) {
            const rlim_t middle = (low + high) / 2;
            if (list(args, middle * quarterMiB).err.find(text) != std::string::npos)
                high = middle;
            else
                low = middle + 1;
        }
        return (low + 2) * quarterMiB;
    }

    static constexpr rlim_t quarterMiB = 1 << 18;
};

constexpr rlim_t MiB = 1 << 20;

}  // namespace

// A class of 1.7 MB lists to 42 MB. Checked, listed on workers or into the
// output folder, in one process or on two, within 48 MiB of address space a
// process: nothing holds a listing whole, and what comes out is what an
// unbounded run in one process writes, byte for byte.
TEST_F(Memory, ListingsAreStreamedNotHeld)
{
    if (!limitsHold)
        GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
    const std::vector<std::uint8_t> big = putTwoLargeClasses();
    ASSERT_EQ(list({"-j", "1", "-o", "whole.lst", "d"}).status, 0);
    ASSERT_EQ(list({"-j", "1", "-o", "a.lst", "d/a.class"}).status, 0);
    const std::string whole = file(cwd / "whole.lst");
    const std::string one = file(cwd / "a.lst");
    ASSERT_GT(one.size(), 20 * big.size());
    const std::string marks = unnamedMark("d/a.class") + unnamedMark("d/b.class");
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        Result r = list({"--check", "-j", jobs, "d"}, 48 * MiB);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, marks);
        EXPECT_EQ(r.out, "marked: d/a.class\nmarked: d/b.class\nclasses read: 2\nlisted: 2\n"
                         "written back identical: 2\nassembled back identical: 2\nwith ? <-- marks: 2\nfailed: 0\n");
        const std::string output = std::string("j") + jobs + ".lst";
        r = list({"-j", jobs, "-o", output, "d"}, 48 * MiB);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, marks);
        EXPECT_TRUE(file(cwd / output) == whole);
        const std::string folder = std::string("out") + jobs;
        r = list({"--check", "-j", jobs, "--output-dir", folder, "d"}, 48 * MiB);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(file(cwd / folder / "a.lst") == one);
        EXPECT_TRUE(file(cwd / folder / "b.lst") == one);
    }
}

// The JSON view is streamed too: two classes whose documents are each many
// times their size come out whole within the same 48 MiB, the same in one
// process and on two.
TEST_F(Memory, JsonDocumentsAreStreamedNotHeld)
{
    if (!limitsHold)
        GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
    const std::vector<std::uint8_t> big = putTwoLargeClasses();
    ASSERT_EQ(list({"-j", "1", "--format", "json", "-o", "whole.json", "d"}).status, 0);
    const std::string whole = file(cwd / "whole.json");
    ASSERT_GT(whole.size(), 40 * big.size());
    ASSERT_GT(whole.size(), 2 * 48 * MiB);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 2);
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        const std::string output = std::string("j") + jobs + ".json";
        const Result r = list({"-j", jobs, "--format", "json", "-o", output, "d"}, 48 * MiB);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(file(cwd / output) == whole);
    }
}

// With too little memory for the large classes, each of them ends as "not
// enough memory", the small class beside them is listed, and the run gives
// its summary: in one process as on workers. The limits stand just below
// the least in which a large class is listed, a little above the least in
// which each of them tells its mark.
TEST_F(Memory, AClassThatRunsOutOfMemoryEndsAloneAndTheRunGoesOn)
{
    if (!limitsHold)
        GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
    putTwoLargeClasses();
    put("d/s.class", smallClass());
    const std::string aTold = unnamedMark("d/a.class") + "tumbex-list: d/a.class: not enough memory\n";
    const std::string told = aTold + unnamedMark("d/b.class") + "tumbex-list: d/b.class: not enough memory\n";
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        // A check holds the class's bytes beside its model, and a worker its
        // ring and batch: each run has its own limit.
        const rlim_t tooLittleToCheck = leastToTell({"--check", "-j", jobs, "d"}, unnamedMark("d/b.class"));
        const rlim_t tooLittleToList = leastToTell({"-j", jobs, "d/a.class", "d/s.class"}, unnamedMark("d/a.class"));
        Result r = list({"--check", "-j", jobs, "d"}, tooLittleToCheck);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, told);
        EXPECT_EQ(r.out, "failed: d/a.class (not enough memory)\nfailed: d/b.class (not enough memory)\n"
                         "classes read: 3\nlisted: 1\nwritten back identical: 1\nassembled back identical: 1\nwith ? <-- marks: 0\n"
                         "failed: 2 (not enough memory: 2)\n");
        r = list({"-j", jobs, "d/a.class", "d/s.class"}, tooLittleToList);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, aTold);
        EXPECT_NE(r.out.find("==> d/s.class <==\n"), std::string::npos);
    }
    const Result single = list({"--check", "d/a.class"}, leastToTell({"--check", "d/a.class"}, unnamedMark("d/a.class")));
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(single.err, aTold);
}

// In one process, a class that ran out of memory leaves the next one the
// memory it had: in the least in which the first of six large classes tells
// its mark, each of them tells it and runs out of memory alike.
TEST_F(Memory, LargeClassesRunningOutOfMemoryOneAfterAnotherInOneProcessFailAlike)
{
    if (!limitsHold)
        GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
    fs::create_directory(cwd / "d");
    const std::vector<std::uint8_t> big = fieldsOfUnnamedAttributes(65535, 3);
    std::string told;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "d/c" + std::to_string(i) + ".class";
        put(name, big);
        told += unnamedMark(name) + "tumbex-list: " + name + ": not enough memory\n";
    }
    const std::vector<std::string> args{"--check", "-j", "1", "d"};
    const Result r = list(args, leastToTell(args, unnamedMark("d/c0.class")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, told);
}

// Two classes that run out of memory in the middle of a hundred small ones:
// on workers, where the hundred go in batches, each is told where one
// process tells it, the rest of its batch goes on, and all that comes out is
// what one process writes.
TEST_F(Memory, ClassesThatRunOutOfMemoryInsideABatchEndAloneOnAnyNumberOfWorkers)
{
    if (!limitsHold)
        GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
    putTwoLargeClasses();
    // In path order, after d/s59.class: the 57th and 58th classes.
    std::filesystem::rename(cwd / "d/b.class", cwd / "d/s5a.class");
    std::filesystem::rename(cwd / "d/a.class", cwd / "d/s5b.class");
    for (int i = 0; i < 100; ++i)
        put("d/s" + std::to_string(i) + ".class", smallClass());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--check", "d"}, {"d"}}) {
        SCOPED_TRACE(args.front());
        // Enough for both large classes to be read as far as their marks,
        // in one process and on any number of workers.
        rlim_t tooLittle = 0;
        for (const char* jobs : {"1", "2", "3"}) {
            std::vector<std::string> run{"-j", jobs};
            run.insert(run.end(), args.begin(), args.end());
            tooLittle = std::max(tooLittle, leastToTell(run, unnamedMark("d/s5b.class")));
        }
        std::vector<std::string> one{"-j", "1"};
        one.insert(one.end(), args.begin(), args.end());
        const Result alone = list(one, tooLittle);
        EXPECT_EQ(alone.status, 1);
        EXPECT_NE(alone.err.find("tumbex-list: d/s5a.class: not enough memory\n"), std::string::npos);
        EXPECT_NE(alone.err.find("tumbex-list: d/s5b.class: not enough memory\n"), std::string::npos);
        for (const char* jobs : {"2", "3"}) {
            SCOPED_TRACE(jobs);
            std::vector<std::string> many{"-j", jobs};
            many.insert(many.end(), args.begin(), args.end());
            const Result r = list(many, tooLittle);
            EXPECT_EQ(r.status, alone.status);
            EXPECT_EQ(r.err, alone.err);
            EXPECT_TRUE(r.out == alone.out) << r.out.size() << " bytes out against " << alone.out.size();
        }
    }
}

// A valid class whose last attribute is 1 GiB long (a sparse file): refused
// with one message before any of it is read, listed, checked or written back.
TEST_F(Memory, AClassOverTheCapIsRefusedInEveryModeBeforeItIsRead)
{
    ClassBuilder b;
    b.header(2).utf8("X").classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(1).u2(1).u4(1u << 30);
    put("huge.class", b.bytes());
    const std::uint64_t size = b.bytes().size() + (std::uint64_t{1} << 30);
    ASSERT_EQ(::truncate((cwd / "huge.class").c_str(), static_cast<off_t>(size)), 0);
    put("s.class", smallClass());
    const std::string told =
        "tumbex-list: huge.class: its size of " + std::to_string(size) + " bytes is more than a class can be (256 MiB); not read\n";
    const rlim_t space = limitsHold ? 64 * MiB : RLIM_INFINITY;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"huge.class"}, {"-w", "back.class", "huge.class"}, {"--check", "huge.class"}}) {
        SCOPED_TRACE(args.front());
        const Result r = list(args, space);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, told);
        EXPECT_FALSE(exists("back.class"));
    }
    for (const char* jobs : {"1", "2"}) {
        const Result r = list({"-j", jobs, "--check", "huge.class", "s.class"}, space);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, told);
        EXPECT_TRUE(r.out.starts_with("failed: huge.class (unreadable)\nclasses read: 2\nlisted: 1\n")) << r.out;
    }
}

// The same class from a pipe, whose size is not known: refused once 256 MiB
// have come, in both readings, and never held beyond that.
TEST_F(Memory, AClassFromAPipeStopsAtTheCap)
{
    ClassBuilder b;
    b.header(2).utf8("X").classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(1).u2(1).u4(1u << 30);
    const std::vector<std::uint8_t> head = b.bytes();
    const fs::path pipe = cwd / "pipe.class";
    const rlim_t space = limitsHold ? 512 * MiB : RLIM_INFINITY;
    ::signal(SIGPIPE, SIG_IGN);
    for (const char* reading : {"--flat", "--early"}) {
        SCOPED_TRACE(reading);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
        std::thread writer([&] {
            const int fd = ::open(pipe.c_str(), O_WRONLY);
            if (fd < 0)
                return;
            const std::vector<std::uint8_t> zeros(MiB);
            bool open = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
            for (int chunk = 0; open && chunk < 300; ++chunk)
                open = ::write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size());
            ::close(fd);
        });
        const Result r = list({reading, pipe.string()}, space);
        writer.join();
        fs::remove(pipe);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "tumbex-list: " + pipe.string() + ": it holds more than a class can be (256 MiB); not read\n");
        EXPECT_EQ(r.out, "");
    }
}

// A worker blocked in opening a FIFO no one writes to ends with its parent,
// as does the idle one beside it.
TEST_F(Memory, WorkersEndWhenTheirParentEnds)
{
    ASSERT_EQ(mkfifo((cwd / "p.class").c_str(), 0644), 0);
    put("a.class", smallClass());
    std::fflush(nullptr);
    const pid_t parent = fork();
    if (parent == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0 || chdir(cwd.c_str()) != 0)
            _exit(126);
        alarm(60);
        execl(TUMBEX_LIST_BINARY, TUMBEX_LIST_BINARY, "--check", "-j", "2", "p.class", "a.class", nullptr);
        _exit(127);
    }
    ASSERT_GT(parent, 0);
    const std::string children = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    const auto workers = [&] {
        std::ifstream in(children);
        std::vector<pid_t> pids;
        for (pid_t pid; in >> pid;)
            pids.push_back(pid);
        return pids;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (workers().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<pid_t> started = workers();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(parent, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    ASSERT_EQ(started.size(), 2u) << "the workers were not seen";
    // Dead once gone, or a zombie that no one reaps.
    const auto alive = [](pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return false;
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
    };
    for (const pid_t worker : started) {
        while (alive(worker) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(alive(worker)) << worker;
        if (alive(worker))
            ::kill(worker, SIGKILL);   // left by a failing run, ended by its pid
    }
}
