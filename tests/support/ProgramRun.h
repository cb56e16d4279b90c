#pragma once

// End-to-end runs of a real binary of the project, each in a fresh
// directory: exit status, standard output and standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Files.h"

struct Result {
    int status = -1;
    int signal = 0;    // the signal that ended the run, if one did
    std::string out;   // everything the binary wrote to standard output
    std::string err;   // and to standard error
};

// Where a run's standard input and output go, and the address space it may use.
struct RunSetup {
    std::string stdoutPath;   // empty: a capture file that is read back
    int stdoutFlags = O_WRONLY | O_CREAT | O_TRUNC;
    rlim_t addressSpace = RLIM_INFINITY;
    std::string stdinPath = {};   // empty: /dev/null
    unsigned timeoutSeconds = 0;   // a run still going then is killed (status -1); 0: no limit
    // The largest file the run may write; a write beyond it fails with
    // EFBIG ("File too large") rather than raising SIGXFSZ.
    rlim_t fileSize = RLIM_INFINITY;
};

// A fresh directory per test: the binary runs in cwd/, its standard output
// is caught in a file beside it, so cwd/ holds only what the run created.
class ProgramRun : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tumbex-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        cwd = root / "cwd";
        std::filesystem::create_directory(cwd);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Runs `binary` in cwd/ with the arguments; standard output goes to
    // `setup.stdoutPath` when given, else to a capture file that is read back.
    Result runProgram(const char* binary, const std::vector<std::string>& args, const RunSetup& setup)
    {
        const std::string& stdoutPath = setup.stdoutPath;
        const std::string capture = stdoutPath.empty() ? (root / "stdout").string() : stdoutPath;
        const std::string errors = (root / "stderr").string();
        const std::string input = setup.stdinPath.empty() ? std::string("/dev/null") : setup.stdinPath;
        std::vector<char*> argv{const_cast<char*>(binary)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            int fd = open(capture.c_str(), setup.stdoutFlags, 0644);
            int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int inputFd = open(input.c_str(), O_RDONLY);
            const rlimit limit{setup.addressSpace, setup.addressSpace};
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || errorFd < 0 || dup2(errorFd, STDERR_FILENO) < 0 ||
                inputFd < 0 || dup2(inputFd, STDIN_FILENO) < 0 || chdir(cwd.c_str()) != 0 ||
                setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(126);
            const rlimit fileLimit{setup.fileSize, setup.fileSize};
            if (setup.fileSize != RLIM_INFINITY &&
                (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &fileLimit) != 0))
                _exit(126);
            // Kept across exec: the alarm ends a run that hangs.
            alarm(setup.timeoutSeconds);
            execv(binary, argv.data());
            _exit(127);
        }
        Result result;
        int waitStatus = 0;
        if (child > 0 && waitpid(child, &waitStatus, 0) == child) {
            if (WIFEXITED(waitStatus))
                result.status = WEXITSTATUS(waitStatus);
            else if (WIFSIGNALED(waitStatus))
                result.signal = WTERMSIG(waitStatus);
        }
        if (stdoutPath.empty())
            result.out = file(root / "stdout");
        result.err = file(errors);
        return result;
    }

    void put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(cwd / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }
    static std::string file(const std::filesystem::path& path) { return bytesAsString(readFileBytes(path.string())); }
    std::string code() const { return file(cwd / "Plim.plim"); }
    bool exists(const std::string& name) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(cwd / name));
    }

    std::filesystem::path root;
    std::filesystem::path cwd;
};
