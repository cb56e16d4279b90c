// The entry of tumbex-list: its options parsed with CLI11, the run left to
// the engine's list command.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "commands/list/ListCommand.h"
#include "run/ClassSources.h"
#include "run/TemporaryFiles.h"

namespace {
constexpr const char* usage = R"(Usage: tumbex-list [OPTION]... FILE...
List Java class files: every byte of each, annotated and column-aligned.
FILE is a class file, a folder (every .class file below it), a jar or zip archive
(every .class entry), or - for standard input.

  -f, --flat              flat style: offsets and raw bytes beside each instruction (default: braced)
  -o, --output PATH       write the listing to PATH (default: standard output)
      --output-dir DIR    one listing per class below DIR, at its path with .lst (an archive's
                          classes in a folder named after it); never outside DIR
  -w, --write-back PATH   also write the class back to PATH (one class file only); nothing is written back otherwise
      --early             the early reading, exactly as Tumbex reads
      --check             write each class back and assemble its listing in memory, and compare;
                          one line per class that differs, fails or carries ? <-- marks, then
                          a summary; no listing
      --format FORMAT     what --check writes: listing (text for people, the default) or
                          jsonl (one JSON object per class, then one for the summary)
      --merge             FILEs are the JSON Lines of --check --format jsonl runs (- is standard
                          input): tell them as one --check over all their classes would
  -j, --jobs N            N worker processes for folders, archives and several FILEs
                          (default: one per core); the output is the same for any N
  -h, --help              usage, exit 0
  -V, --version           version, exit 0

Messages go to standard error as "tumbex-list: FILE: text".
Exit status: 0 when every FILE was read and listed, 1 when any FILE failed, 2 for a usage error.
)";

constexpr const char* version = "tumbex-list 1.10\n";

int usageError(const std::string& text)
{
    return usageError(stderr, text);
}
}

int main(int argc, char* argv[])
{
    // libzip turns the time of every entry it reads into a time_t with
    // mktime(), and glibc looks at /etc/localtime again on every call unless
    // TZ is set; named, the same zone is read once.
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    listing::TemporaryFiles::removeOnSignals();
    CLI::App app{"tumbex-list"};
    app.set_help_flag();
    ListRequest request;
    bool flat = false;
    bool help = false;
    bool showVersion = false;
    std::string format = "listing";
    app.add_flag("-f,--flat", flat);
    app.add_option("-o,--output", request.output);
    app.add_option("-w,--write-back", request.writeBack);
    app.add_option("--output-dir", request.outputDir);
    app.add_flag("--early", request.early);
    app.add_flag("--check", request.check);
    app.add_option("--format", format)->check(CLI::IsMember({"listing", "jsonl"}));
    app.add_flag("--merge", request.merge);
    CLI::Option* jobs = app.add_option("-j,--jobs", request.jobs)->check(CLI::Range(1u, 1024u));
    app.add_flag("-h,--help", help);
    app.add_flag("-V,--version", showVersion);
    app.add_option("FILE", request.files);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return usageError(error.what());
    }
    if (help) {
        std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (showVersion) {
        std::fputs(version, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (request.files.empty())
        return usageError("no FILE given");
    if (!request.writeBack.empty() && request.files.size() > 1)
        return usageError("--write-back takes one FILE only");
    if (!request.writeBack.empty() && holdsManyClasses(request.files.front()))
        return usageError("--write-back takes one class, and " + request.files.front() +
                          " is a folder or an archive");
    if (!request.outputDir.empty() && (!request.output.empty() || !request.writeBack.empty()))
        return usageError("--output-dir goes with neither --output nor --write-back");
    if (!request.writeBack.empty() && request.check)
        return usageError("--check writes nothing back; leave out --write-back");
    request.format = format == "jsonl" ? OutputFormat::Jsonl : OutputFormat::Listing;
    if (request.format == OutputFormat::Jsonl && !request.check && !request.merge)
        return usageError("--format jsonl goes with --check or --merge");
    if (request.merge && (request.check || flat || request.early || !request.writeBack.empty() ||
                          !request.outputDir.empty() || jobs->count() > 0))
        return usageError("--merge takes only --format and --output");
    request.braced = !flat;
    return runList(request, stdout, stderr);
}
