// End-to-end runs of tumbex-list over many classes on any number of
// workers: what comes out (standard output and error, the status, every
// file written) is what one process writes, byte for byte, whatever the
// batches and the order the workers finish in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Fields of three attributes each, all of name index 0 and no body: a
// class whose listing is about 640 bytes a field, and a mark.
std::vector<std::uint8_t> markedFields(std::uint16_t fields)
{
    ClassBuilder b;
    b.header(5).utf8("C").utf8("f").utf8("I").classRef(1).classInfo(0x0021, 4, 0).u2(0);
    b.u2(fields);
    for (std::uint32_t f = 0; f < fields; ++f) {
        b.member(0x0001, 2, 3, 3);
        for (int a = 0; a < 3; ++a)
            b.u2(0).u4(0);
    }
    b.u2(0).u2(0);
    return b.bytes();
}

const char* const samples[] = {"Attributes$Checked.class", "Attributes$Note.class", "Attributes$Point.class",
                               "Attributes.class", "Current.class", "Sample$Counter.class", "Sample.class"};

class Jobs : public ProgramRun {
protected:
    // d/ with 300 classes in three folders: the samples again and again,
    // and among them classes that are marked, cut short, not classes at
    // all, and listings of 4 MiB (more than a worker holds ahead of its turn).
    void putManyClasses()
    {
        for (const char* folder : {"d", "d/p", "d/q"})
            fs::create_directories(cwd / folder);
        for (int i = 0; i < 300; ++i) {
            const std::string name = std::string(i % 3 == 0 ? "d/" : i % 3 == 1 ? "d/p/" : "d/q/") + "C" +
                                     std::to_string(i) + ".class";
            std::vector<std::uint8_t> bytes = readFileBytes(samplePath(samples[i % 7]));
            if (i % 37 == 5)
                bytes = markedFields(i % 2 == 0 ? 3 : 6600);
            else if (i % 41 == 7)
                bytes.resize(bytes.size() / 2);
            else if (i % 53 == 11)
                bytes = {'n', 'o', 't'};
            put(name, bytes);
        }
    }
    // What a run made, with every file it wrote below cwd/ but the inputs.
    struct Made {
        Result result;
        std::map<std::string, std::string> files;
        bool operator==(const Made& other) const
        {
            return result.status == other.result.status && result.out == other.result.out &&
                   result.err == other.result.err && files == other.files;
        }
    };
    Made list(std::vector<std::string> args, const std::string& jobs)
    {
        args.insert(args.begin(), {"-j", jobs});
        Made made{runProgram(TUMBEX_LIST_BINARY, args, {}), {}};
        for (const auto& entry : fs::recursive_directory_iterator(cwd)) {
            const std::string name = fs::relative(entry.path(), cwd).string();
            if (entry.is_regular_file() && !name.starts_with("d/"))
                made.files[name] = file(entry.path());
        }
        for (const auto& entry : fs::directory_iterator(cwd))
            if (entry.path().filename() != "d")
                fs::remove_all(entry.path());
        return made;
    }
};

}  // namespace

TEST_F(Jobs, ManyClassesComeOutTheSameOnOneWorkerAndOnMany)
{
    putManyClasses();
    const std::vector<std::vector<std::string>> modes{
        {"d"}, {"-f", "d"}, {"-o", "all.lst", "d"}, {"--check", "d"}, {"--output-dir", "out", "d"},
        {"--check", "--output-dir", "out", "d"}, {"--early", "-o", "all.lst", "d/p", "d/q"},
        {"--format", "json", "d"}, {"--format", "json", "--output-dir", "out", "d"}};
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode.front() + " " + mode.back());
        const Made one = list(mode, "1");
        // The classes cut short and the files that are no classes fail, and
        // are told, in every mode; the rest is listed or checked.
        EXPECT_EQ(one.result.status, 1);
        EXPECT_NE(one.result.err.find("d/p/C7.class: "), std::string::npos);
        EXPECT_FALSE(one.result.out.empty() && one.files.empty());
        for (const char* jobs : {"2", "7"}) {
            SCOPED_TRACE(jobs);
            const Made many = list(mode, jobs);
            EXPECT_TRUE(many == one) << "status " << many.result.status << ", " << many.result.out.size()
                                     << " bytes out and " << many.result.err.size() << " bytes of messages, "
                                     << many.files.size() << " files";
        }
    }
}

// A reader that goes away ends the run as it ends one process: by SIGPIPE
// at the next write, which is not told as a failed write.
TEST_F(Jobs, AReaderThatGoesAwayEndsTheRunAsOnOneProcess)
{
    putManyClasses();
    const std::string pipe = (root / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        std::thread reader([&] {
            const int fd = ::open(pipe.c_str(), O_RDONLY);
            char first[4096];
            EXPECT_GT(::read(fd, first, sizeof first), 0);
            ::close(fd);
        });
        RunSetup setup;
        setup.stdoutPath = pipe;
        setup.stdoutFlags = O_WRONLY;
        const Result r = runProgram(TUMBEX_LIST_BINARY, {"-j", jobs, "d"}, setup);
        reader.join();
        EXPECT_EQ(r.signal, SIGPIPE);
        EXPECT_EQ(r.err.find("cannot write"), std::string::npos) << r.err;
    }
}
