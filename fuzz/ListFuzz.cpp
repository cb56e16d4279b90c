#include "ListFuzz.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "commands/list/ListCommand.h"
#include "run/ClassSources.h"

namespace fs = std::filesystem;

namespace {
enum Option : std::uint8_t {
    flatStyle = 1,
    earlyReading = 2,
    checkRun = 4,
    outputFolder = 8,
    fromStandardInput = 16,   // archives; for a folder: its first file named as a FILE too
    jsonView = 32,            // --format json (not with the early reading or --check)
    chosenClasses = 64,       // --release 17, --include "*a*" and --exclude "*b*"
    asEntryPath = 128,        // an archive named as the entry path "ARCHIVE!/"
};

// A fresh folder below the temporary folder, removed with all it holds.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tumbex-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        if (!path_.empty())
            fs::remove_all(path_, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Where the runs write what they tell: nowhere, unless TUMBEX_FUZZ_VERBOSE
// is set to see a reproducer's run.
std::FILE* sink()
{
    static std::FILE* const opened = std::getenv("TUMBEX_FUZZ_VERBOSE") ? stderr : std::fopen("/dev/null", "w");
    return opened;
}

[[noreturn]] void finding(const std::string& what)
{
    std::fprintf(stderr, "tumbex_fuzz: %s\n", what.c_str());
    __builtin_trap();
}

bool writeFile(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::vector<std::uint8_t> readFile(std::FILE* file)
{
    std::vector<std::uint8_t> bytes;
    readWholeFile(file, bytes);
    return bytes;
}

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    std::vector<std::uint8_t> bytes = readFile(file);
    std::fclose(file);
    return bytes;
}

// What the sources of one input come to, one line each: a class and its
// bytes, or what was said.
using Record = std::vector<std::string>;

std::string classLine(const std::string& name, std::span<const std::uint8_t> bytes)
{
    return "class " + name + " " + std::string(bytes.begin(), bytes.end());
}

std::string messageLine(const std::string& name, const std::string& text, bool fault)
{
    return (fault ? "fault " : "note ") + name + ": " + text;
}

SourceMessage recordMessages(Record& record)
{
    return [&record](const std::string& name, const std::string& text, bool fault) {
        record.push_back(messageLine(name, text, fault));
    };
}

// The sources as the parent reads them.
Record readHere(const std::string& input)
{
    Record record;
    forEachClass(
        input,
        [&](const ClassSource& source) {
            record.push_back(classLine(source.name, source.file ? readFile(source.file) : std::vector<std::uint8_t>(
                                                                      source.bytes.begin(), source.bytes.end())));
        },
        recordMessages(record));
    return record;
}

bool leadsOutside(const std::string& outputPath)
{
    const fs::path path(outputPath);
    if (path.is_absolute())
        return true;
    for (const fs::path& part : path)
        if (part == "..")
            return true;
    return false;
}

// The sources as a worker reads them from what the parent names, with how
// many the progress line counts (the classes and the entries refused by
// name); a listing path that would lead outside the output folder is a
// finding, caught before anything is written.
Record readOnWorker(const std::string& input, std::uint64_t& named)
{
    Record record;
    EntryReader entries;
    named = 0;
    const SourceMessage told = recordMessages(record);
    forEachClass(
        input,
        [&](const ClassSource& source) {
            ++named;
            if (leadsOutside(source.outputPath))
                finding("the listing path " + source.outputPath + " of " + source.name + " leads outside");
            std::vector<std::uint8_t> bytes;
            std::string reason;
            if (source.entry) {
                if (entries.read(source, bytes, reason))
                    record.push_back(classLine(source.name, bytes));
                else
                    record.push_back(messageLine(source.name, reason, true));
                return;
            }
            const OpenedClassFile opened = openClassFile(source.path, source.regularOnly);
            if (!opened.file) {
                record.push_back(messageLine(source.name, opened.reason, !opened.skipped));
                return;
            }
            record.push_back(classLine(source.name, readFile(opened.file)));
            std::fclose(opened.file);
        },
        [&](const std::string& name, const std::string& text, bool fault) {
            if (fault && name.find("!/") != std::string::npos)
                ++named;
            told(name, text, fault);
        },
        Contents::Named);
    return record;
}

// The parent and a worker must find the same classes, bytes and faults, and
// the count for the progress line must be theirs.
void sourcesAgree(const std::string& input)
{
    std::uint64_t named = 0;
    const Record here = readHere(input);
    if (here != readOnWorker(input, named))
        finding("the parent and a worker read " + input + " differently");
    if (countClasses(input) != named)
        finding("the count of " + input + " is not the number of its classes");
}

// The archive read whole from standard input must give what the file gave,
// under its own name.
void standardInputAgrees(std::span<const std::uint8_t> archive, const std::string& path)
{
    StandardInput input;
    input.bytes.assign(archive.begin(), archive.end());
    if (!input.isArchive())
        return;
    Record fromMemory;
    forEachStandardInputClass(
        input, [&](const ClassSource& source) { fromMemory.push_back(classLine(source.name, source.bytes)); },
        recordMessages(fromMemory));
    Record fromFile = readHere(path);
    for (std::string& line : fromFile) {
        const std::size_t at = line.find(path);
        if (at != std::string::npos)
            line.replace(at, path.size(), "standard input");
    }
    // How the archive as a whole failed to open is told in libzip's words
    // for each source; only what was found in it must agree.
    if (fromFile.size() == 1 && fromFile.front().starts_with("fault standard input: cannot read it as an archive"))
        return;
    if (fromMemory != fromFile)
        finding("the archive reads differently from standard input");
}

// The list command over `files`, with the options of `options`, in this
// process, listing nowhere or below `outputs`.
void listOnce(std::vector<std::string> files, std::uint8_t options, const fs::path& outputs)
{
    ListRequest request;
    request.braced = !(options & flatStyle);
    request.early = options & earlyReading;
    request.check = options & checkRun;
    if ((options & jsonView) && !request.early && !request.check)
        request.format = OutputFormat::Json;
    if (options & outputFolder)
        request.outputDir = outputs.string();
    if (options & chosenClasses)
        request.choice = ClassChoice{{"*a*"}, {"*b*"}, 17};
    request.jobs = 1;
    request.files = std::move(files);
    runList(request, sink(), sink());
}

void unchanged(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    const std::vector<std::uint8_t> now = readFile(path);
    if (!std::equal(now.begin(), now.end(), bytes.begin(), bytes.end()))
        finding("the input " + path.string() + " was changed");
}

// An input of a mode that reads one file: its first byte, the options, and
// the rest written to `name` in a fresh folder.
class WrittenInput {
public:
    WrittenInput(std::span<const std::uint8_t> input, const char* name)
    {
        if (input.empty() || !folder_.made())
            return;
        options = input[0];
        bytes = input.subspan(1);
        path = folder_.path() / name;
        written_ = writeFile(path, bytes);
    }
    explicit operator bool() const { return written_; }
    fs::path outputs() const { return folder_.path() / "out"; }

    std::uint8_t options = 0;
    std::span<const std::uint8_t> bytes;
    fs::path path;

private:
    TemporaryFolder folder_;
    bool written_ = false;
};

struct Part {
    std::string name;
    std::span<const std::uint8_t> bytes;
};

// The names a folder's files may have: classes at several depths, a folder
// named like a class, archives, and files that are not classes.
constexpr const char* partNames[] = {"A.class",   "B.class", "p/C.class", "p/q/D.class", "K.class/L.class",
                                     "E.jar",     "p/F.zip", "G.txt",     "H.lst",       "p/q/r/s/I.class",
                                     "J$1.class", ".class"};
constexpr std::size_t mostParts = 8;

std::vector<Part> splitIntoParts(std::span<const std::uint8_t> input)
{
    std::vector<Part> parts;
    while (input.size() >= 3 && parts.size() < mostParts) {
        const char* name = partNames[input[0] % std::size(partNames)];
        const std::size_t length = std::min<std::size_t>(input[1] << 8 | input[2], input.size() - 3);
        parts.push_back(Part{name, input.subspan(3, length)});
        input = input.subspan(3 + length);
    }
    return parts;
}
}  // namespace

void runArchive(std::span<const std::uint8_t> input)
{
    const WrittenInput archive(input, "in.jar");
    if (!archive)
        return;
    const std::uint8_t options = archive.options;
    sourcesAgree(archive.path.string());
    standardInputAgrees(archive.bytes, archive.path.string());
    if (options & fromStandardInput) {
        if (!std::freopen(archive.path.c_str(), "rb", stdin))
            return;
        listOnce({"-"}, options, archive.outputs());
    } else {
        listOnce({archive.path.string() + (options & asEntryPath ? "!/" : "")}, options, archive.outputs());
    }
    unchanged(archive.path, archive.bytes);
}

void runFolder(std::span<const std::uint8_t> input)
{
    if (input.empty())
        return;
    const std::uint8_t options = input[0];
    TemporaryFolder folder;
    if (!folder.made())
        return;
    const fs::path in = folder.path() / "in";
    std::vector<Part> written;
    for (const Part& part : splitIntoParts(input.subspan(1))) {
        const fs::path path = in / part.name;
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        std::erase_if(written, [&](const Part& earlier) { return earlier.name == part.name; });
        if (!error && writeFile(path, part.bytes))
            written.push_back(part);
    }
    sourcesAgree(in.string());
    std::vector<std::string> files{in.string()};
    if ((options & fromStandardInput) && !written.empty())
        files.push_back((in / written.front().name).string());
    listOnce(files, options, folder.path() / "out");
    for (const Part& part : written)
        unchanged(in / part.name, part.bytes);
}

void runImage(std::span<const std::uint8_t> input)
{
    const WrittenInput image(input, "modules");
    if (!image)
        return;
    sourcesAgree(image.path.string());
    listOnce({image.path.string() + (image.options & asEntryPath ? "!/" : "")}, image.options, image.outputs());
    unchanged(image.path, image.bytes);
}

void runMerge(std::span<const std::uint8_t> input)
{
    const WrittenInput lines(input, "in.jsonl");
    if (!lines)
        return;
    ListRequest request;
    request.merge = true;
    if (lines.options & 1)
        request.format = OutputFormat::Jsonl;
    request.files = {lines.path.string()};
    runList(request, sink(), sink());
    unchanged(lines.path, lines.bytes);
}
