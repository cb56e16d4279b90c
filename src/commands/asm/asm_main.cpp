// The entry of tumbex-asm: its options parsed with CLI11, the run left to
// the assembler's command.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "commands/asm/AsmCommand.h"
#include "run/TemporaryFiles.h"

namespace {
constexpr const char* usage = R"(Usage: tumbex-asm (-o CLASS | --output-dir DIR) [--recount] LISTING...
Assemble listings that tumbex-list wrote, braced or flat, back into their class files.
LISTING is a file, or - for standard input; it holds one class, or several under
headings as tumbex-list lists a folder or an archive.

  -o, --output CLASS      write the one class to CLASS, or - for standard output
      --output-dir DIR    write each class below DIR: at the entry or file its heading
                          names, or its own name with .class; never outside DIR
      --recount           compute every length and count from what the listing holds
                          (default: as written, so that a class can be made malformed)
  -h, --help              usage, exit 0
  -V, --version           version, exit 0

Messages go to standard error as "tumbex-asm: LISTING:LINE:COLUMN: text".
Exit status: 0 when every class was assembled and written, 1 when any was not, 2 for a usage error.
)";

constexpr const char* version = "tumbex-asm 1.10\n";
}  // namespace

int main(int argc, char* argv[])
{
    listing::TemporaryFiles::removeOnSignals();
    CLI::App app{"tumbex-asm"};
    app.set_help_flag();
    AsmRequest request;
    bool help = false;
    bool showVersion = false;
    app.add_option("-o,--output", request.output);
    app.add_option("--output-dir", request.outputDir);
    app.add_flag("--recount", request.recount);
    app.add_flag("-h,--help", help);
    app.add_flag("-V,--version", showVersion);
    app.add_option("LISTING", request.listings);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return asmUsageError(stderr, error.what());
    }
    if (help || showVersion) {
        std::fputs(help ? usage : version, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (request.listings.empty())
        return asmUsageError(stderr, "no LISTING given");
    if (request.output.empty() && request.outputDir.empty())
        return asmUsageError(stderr, "no output given: -o CLASS or --output-dir DIR names it");
    if (!request.output.empty() && !request.outputDir.empty())
        return asmUsageError(stderr, "-o and --output-dir do not go together");
    return runAsm(request, stdout, stderr);
}
