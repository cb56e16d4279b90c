// The entry of tumbex-list: its options parsed with CLI11, the run left to
// the engine's list command.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands/list/ListCommand.h"
#include "run/ClassSources.h"
#include "run/TemporaryFiles.h"

namespace {
constexpr const char* usage = R"(Usage: tumbex-list [OPTION]... FILE...
List Java class files: every byte of each, annotated and column-aligned.
FILE is a class file, a folder (every .class file below it), a jar or zip archive
(every .class entry, and those of the archives in it), a runtime image (a JDK's
lib/modules), an entry ARCHIVE!/ENTRY (also inside an inner archive:
app.jar!/lib/b.jar!/a/C.class; IMAGE!/MODULE, IMAGE!/MODULE/a/C.class), a class name
(java.lang.String, a/b/C) looked for in the system image, then on the class path, a
jrt: name of the system image (jrt:/java.base/java/lang/String.class, jrt:/java.base,
jrt:/ for all), or - for standard input.

  -f, --flat              flat style: offsets and raw bytes beside each instruction (default: braced)
  -o, --output PATH       write the listing to PATH (default: standard output)
      --output-dir DIR    one listing per class below DIR, at its path with .lst (.json with
                          --format json; an archive's classes in a folder named after it); never outside DIR
  -w, --write-back PATH   also write the class back to PATH (one class file only); nothing is written back otherwise
      --format FORMAT     listing (the default); json: one JSON document per class, of the
                          listing's items, each on a line of its own; with --check or --merge,
                          jsonl: one JSON object per class, then one for the summary
      --early             the early reading, exactly as Tumbex reads
      --check             write each class back and assemble its listing in memory, and compare;
                          one line per class that differs, fails or carries ? <-- marks, then
                          a summary; no listing
  -cp, --class-path PATH  where class names are looked for: folders and archives, ":"-separated,
                          DIR/* for every jar of DIR (default: $CLASSPATH, else the current folder)
      --system JDK        the JDK whose lib/modules is the system image, or none (default:
                          $JAVA_HOME, else the JDK of the java on $PATH)
      --include GLOB      of folders and archives, only the classes whose path below the FILE
                          matches GLOB ("*" matches "/" too; repeatable)
      --exclude GLOB      leave out the classes whose path matches GLOB (repeatable)
      --release N         of multi-release jars, the entries a Java N runtime loads
                          (default: every entry)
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

// The arguments with "-cp", as java and javap spell it, given as
// --class-path: CLI11 takes one letter only after a single dash.
std::vector<std::string> spelledForCli(int argc, char* argv[])
{
    std::vector<std::string> arguments(argv, argv + argc);
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i)
        if (arguments[i] == "-cp")
            arguments[i] = "--class-path";
    return arguments;
}

// The format --format names, into the request, and what means nothing with
// it: the text of a usage error, or nothing.
std::string takeFormat(const std::string& format, bool flat, ListRequest& request)
{
    if (format == "json")
        request.format = OutputFormat::Json;
    else if (format == "jsonl")
        request.format = OutputFormat::Jsonl;
    else if (format != "listing")
        return "--format takes listing, json or jsonl, not '" + format + "'";
    if (request.format == OutputFormat::Jsonl && !request.check && !request.merge)
        return "--format jsonl goes with --check or --merge";
    if (request.format != OutputFormat::Json)
        return {};
    if (flat)
        return "--flat is a style of the listing; it does not go with --format json";
    if (request.early)
        return "--format json shows the current reading; it does not go with --early";
    if (request.check)
        return "--check writes no listing; it does not go with --format json";
    if (request.merge)
        return "--merge takes only --format and --output";
    return {};
}

// The command line as parsed: the request and the flags that are no part of it.
struct CommandLine {
    ListRequest request;
    bool flat = false;
    bool help = false;
    bool showVersion = false;
    std::string format = "listing";
    CLI::Option* jobs = nullptr;   // whether -j was given
};

void addOptions(CLI::App& app, CommandLine& line)
{
    ListRequest& request = line.request;
    app.set_help_flag();
    app.add_flag("-f,--flat", line.flat);
    app.add_option("-o,--output", request.output);
    app.add_option("-w,--write-back", request.writeBack);
    app.add_option("--output-dir", request.outputDir);
    app.add_flag("--early", request.early);
    app.add_flag("--check", request.check);
    app.add_option("--format", line.format);
    app.add_flag("--merge", request.merge);
    // One value for each time an option is given, never the FILEs after it.
    const auto eachOnce = [](CLI::Option* option) {
        option->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    eachOnce(app.add_option("--class-path", request.classPath));
    app.add_option("--system", request.system);
    eachOnce(app.add_option("--include", request.choice.include));
    eachOnce(app.add_option("--exclude", request.choice.exclude));
    app.add_option("--release", request.choice.release)->check(CLI::Range(1u, 1000u));
    line.jobs = app.add_option("-j,--jobs", request.jobs)->check(CLI::Range(1u, 1024u));
    app.add_flag("-h,--help", line.help);
    app.add_flag("-V,--version", line.showVersion);
    app.add_option("FILE", request.files);
}

// What makes a parsed request a usage error; empty when nothing does.
std::string misuse(const ListRequest& request)
{
    if (request.files.empty())
        return "no FILE given";
    if (!request.writeBack.empty() && request.files.size() > 1)
        return "--write-back takes one FILE only";
    if (!request.writeBack.empty() && holdsManyClasses(request.files.front()))
        return "--write-back takes one class, and " + request.files.front() + " is a folder or an archive";
    if (!request.outputDir.empty() && (!request.output.empty() || !request.writeBack.empty()))
        return "--output-dir goes with neither --output nor --write-back";
    if (!request.writeBack.empty() && request.check)
        return "--check writes nothing back; leave out --write-back";
    return {};
}

// What --merge does not go with: it reads no class.
std::string mergeMisuse(const CommandLine& line)
{
    const ListRequest& request = line.request;
    const ClassChoice& choice = request.choice;
    const bool choosesClasses = !request.classPath.empty() || !choice.include.empty() || !choice.exclude.empty() ||
                                choice.release.has_value() || !request.system.empty();
    if (request.merge && (request.check || line.flat || request.early || !request.writeBack.empty() ||
                          !request.outputDir.empty() || line.jobs->count() > 0 || choosesClasses))
        return "--merge takes only --format and --output";
    return {};
}

int printed(const char* text)
{
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char* argv[])
{
    // libzip turns the time of every entry it reads into a time_t with
    // mktime(), and glibc looks at /etc/localtime again on every call unless
    // TZ is set; named, the same zone is read once.
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    listing::TemporaryFiles::removeOnSignals();
    CLI::App app{"tumbex-list"};
    CommandLine line;
    addOptions(app, line);
    std::vector<std::string> arguments = spelledForCli(argc, argv);
    std::vector<char*> spelled;
    for (std::string& argument : arguments)
        spelled.push_back(argument.data());
    try {
        app.parse(static_cast<int>(spelled.size()), spelled.data());
    } catch (const CLI::ParseError& error) {
        return usageError(error.what());
    }
    if (line.help)
        return printed(usage);
    if (line.showVersion)
        return printed(version);
    if (const std::string error = misuse(line.request); !error.empty())
        return usageError(error);
    if (const std::string error = takeFormat(line.format, line.flat, line.request); !error.empty())
        return usageError(error);
    if (const std::string error = mergeMisuse(line); !error.empty())
        return usageError(error);
    line.request.braced = !line.flat;
    return runList(line.request, stdout, stderr);
}
