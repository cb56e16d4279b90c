// Runs a command several times, one process each, and prints one line:
//   <median seconds> <total seconds> <peak resident KiB> <failed runs>
// Usage: ProcessTimer [--runs N] [--stdout FILE] [--fresh FILE]... [--list FILE] [--alternate PROGRAM]
//                     -- COMMAND ARGS...
// --stdout sends the command's standard output to FILE (truncated), otherwise
// to /dev/null. --fresh removes FILE before each run, outside the timed span,
// so that the run writes a new file rather than truncating the last run's.
// With --list, every "{}" argument is replaced by the next line of FILE, from
// the first line again after the last.
// With --alternate, each run is paired with a run of the same arguments under
// PROGRAM, the two taking turns to go first, and a second line reports
// PROGRAM's runs: load on the machine falls on both alike. With --pair, the
// words after "--" are two commands parted by a second "--", paired the same
// way: "--pair -- A ARGS... -- B ARGS...".
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    bool failed = false;
};

Run runOnce(const std::vector<std::string>& args, const char* outPath)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0)
            _exit(126);
        dup2(out, 1);
        dup2(in, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("wait4");
        std::exit(2);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return run;
}

// The runs of one program: their times, peak memory and failures.
struct Tally {
    void add(const Run& run)
    {
        times.push_back(run.seconds);
        total += run.seconds;
        peak = std::max(peak, run.peakKiB);
        failures += run.failed;
    }
    void print()
    {
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        std::printf("%.6f %.6f %ld %d\n", median, total, peak, failures);
    }

    std::vector<double> times;
    double total = 0;
    long peak = 0;
    int failures = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    int runs = 1;
    const char* outPath = "/dev/null";
    std::vector<std::string> list;
    std::vector<std::string> fresh;
    const char* alternate = nullptr;
    bool pair = false;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        if (std::strcmp(argv[at], "--runs") == 0 && at + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++at]));
        } else if (std::strcmp(argv[at], "--stdout") == 0 && at + 1 < argc) {
            outPath = argv[++at];
        } else if (std::strcmp(argv[at], "--fresh") == 0 && at + 1 < argc) {
            fresh.emplace_back(argv[++at]);
        } else if (std::strcmp(argv[at], "--pair") == 0) {
            pair = true;
        } else if (std::strcmp(argv[at], "--alternate") == 0 && at + 1 < argc) {
            alternate = argv[++at];
        } else if (std::strcmp(argv[at], "--list") == 0 && at + 1 < argc) {
            std::ifstream in(argv[++at]);
            for (std::string line; std::getline(in, line);)
                if (!line.empty())
                    list.push_back(line);
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[at]);
            return 2;
        }
    }
    if (at + 1 >= argc) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--stdout FILE] [--fresh FILE]... [--list FILE] [--alternate PROGRAM] "
                     "-- COMMAND ARGS...\n",
                     argv[0]);
        return 2;
    }
    std::vector<std::string> command(argv + at + 1, argv + argc);
    std::vector<std::string> pairedCommand;
    if (pair) {
        const auto split = std::find(command.begin(), command.end(), "--");
        if (split == command.begin() || split == command.end() || split + 1 == command.end()) {
            std::fprintf(stderr, "%s: --pair needs two commands parted by --\n", argv[0]);
            return 2;
        }
        pairedCommand.assign(split + 1, command.end());
        command.erase(split, command.end());
    }

    Tally commandRuns;
    Tally alternateRuns;
    for (int i = 0; i < runs; ++i) {
        std::vector<std::string> args = command;
        if (!list.empty())
            for (std::string& arg : args)
                if (arg == "{}")
                    arg = list[static_cast<std::size_t>(i) % list.size()];
        auto timed = [&](const std::vector<std::string>& what) {
            for (const std::string& path : fresh)
                unlink(path.c_str());
            return runOnce(what, outPath);
        };
        if (!alternate && !pair) {
            commandRuns.add(timed(args));
            continue;
        }
        std::vector<std::string> otherArgs = args;
        if (pair)
            otherArgs = pairedCommand;
        else
            otherArgs[0] = alternate;
        if (i % 2 == 0) {
            commandRuns.add(timed(args));
            alternateRuns.add(timed(otherArgs));
        } else {
            alternateRuns.add(timed(otherArgs));
            commandRuns.add(timed(args));
        }
    }
    commandRuns.print();
    if (alternate || pair)
        alternateRuns.print();
    return 0;
}
