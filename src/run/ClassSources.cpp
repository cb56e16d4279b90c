#include "run/ClassSources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "io/FileIdentity.h"
#include "run/Archives.h"

namespace fs = std::filesystem;

namespace {
bool endsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

constexpr unsigned char zipStart[4] = {'P', 'K', 0x03, 0x04};

bool startsLikeAnArchive(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof zipStart && std::memcmp(bytes.data(), zipStart, sizeof zipStart) == 0;
}

// A zip archive by its name or its first four bytes.
bool isArchive(const std::string& input)
{
    if (endsWith(input, ".jar") || endsWith(input, ".zip"))
        return true;
    // Only a regular file is looked into: what is read from a pipe is gone
    // for the class, and a FIFO would wait for a writer.
    std::error_code error;
    if (!fs::is_regular_file(input, error))
        return false;
    std::FILE* file = std::fopen(input.c_str(), "rb");
    if (!file)
        return false;
    std::uint8_t magic[4] = {};
    const bool zip = std::fread(magic, 1, 4, file) == 4 && startsLikeAnArchive(magic);
    std::fclose(file);
    return zip;
}

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void listClassFile(const std::string& path, const std::string& outputPath,
                   const std::function<void(const ClassSource&)>& each, const SourceMessage& message,
                   Contents contents, bool regularOnly)
{
    ClassSource source{path, nullptr, std::nullopt, {}, outputPath, {}, std::nullopt, regularOnly};
    if (contents == Contents::Named) {
        source.path = path;
        each(source);
        return;
    }
    std::string reason;
    bool skipped = false;
    const std::unique_ptr<std::FILE, FileClose> file(openClassFile(path, regularOnly, reason, skipped));
    if (!file) {
        message(path, reason, !skipped);
        return;
    }
    source.file = file.get();
    source.size = regularFileSize(path.c_str());
    each(source);
}

// A ".class" name found by a folder walk, and whether it names a regular
// file (or one that cannot be told, which opening will tell).
struct FoundClass {
    std::string path;
    bool regular = true;

    bool operator<(const FoundClass& other) const { return path < other.path; }
};


// A name with the extension ".class" (a name that is only ".class" has none).
bool isClassName(std::string_view name)
{
    constexpr std::string_view extension = ".class";
    return name.size() > extension.size() && name.ends_with(extension);
}

// Whether what a link or an entry of unknown type leads to is a regular
// file, or one that cannot be told; none when it is a folder.
std::optional<bool> regularAtTheEnd(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return true;
    if (S_ISDIR(status.st_mode))
        return std::nullopt;
    return S_ISREG(status.st_mode);
}

unsigned char entryType(const std::string& path, unsigned char type)
{
    struct stat status;
    if (type != DT_UNKNOWN || ::lstat(path.c_str(), &status) != 0)
        return type;
    return S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : S_ISLNK(status.st_mode) ? DT_LNK : DT_UNKNOWN;
}

// Reads one folder: its folders go to `pending`, its classes to `classes`.
// The type the folder gives for each entry spares a stat of its own but
// for links and entries of unknown type. Returns 0 or the errno of the
// failed reading.
int readFolder(const std::string& at, std::vector<std::string>& pending, std::vector<FoundClass>& classes)
{
    DIR* folder = ::opendir(at.c_str());
    if (!folder)
        return errno;
    const std::string prefix = at.ends_with('/') ? at : at + '/';
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = prefix;
        path += name;
        const unsigned char type = entryType(path, entry->d_type);
        if (type == DT_DIR) {
            pending.push_back(std::move(path));
            continue;
        }
        if (!isClassName(name))
            continue;
        const std::optional<bool> regular =
            type == DT_REG ? true : type == DT_LNK || type == DT_UNKNOWN ? regularAtTheEnd(path) : false;
        if (regular)
            classes.push_back(FoundClass{std::move(path), *regular});
    }
    ::closedir(folder);
    return error;
}

// Every ".class" name below `folder`, walked without recursion and without
// following links to folders, in sorted path order. A link to a file is
// followed, as opening it would.
std::vector<FoundClass> classFilesBelow(const std::string& folder, const SourceMessage& message)
{
    std::vector<std::string> pending{folder};
    std::vector<FoundClass> classes;
    while (!pending.empty()) {
        const std::string at = std::move(pending.back());
        pending.pop_back();
        const int error = readFolder(at, pending, classes);
        if (error != 0 && message)
            message(at, "cannot read the folder: " + std::generic_category().message(error), true);
    }
    std::sort(classes.begin(), classes.end());
    return classes;
}

void listFolder(const std::string& folder, const std::function<void(const ClassSource&)>& each,
                const SourceMessage& message, Contents contents)
{
    const std::vector<FoundClass> classes = classFilesBelow(folder, message);
    if (classes.empty())
        message(folder, "no class files in it", false);
    // Each path found is the folder's, a slash unless it ends in one, and
    // the path below it.
    const std::size_t below = folder.ends_with('/') ? folder.size() : folder.size() + 1;
    for (const FoundClass& found : classes) {
        if (!found.regular)
            message(found.path, notRegularNote, false);
        else
            listClassFile(found.path, found.path.substr(below), each, message, contents, true);
    }
}

constexpr const char* standardInputName = "standard input";
}  // namespace

std::FILE* openClassFile(const std::string& path, bool regularOnly, std::string& reason, bool& skipped)
{
    skipped = false;
    if (!regularOnly) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            reason = std::string("cannot open: ") + std::strerror(errno);
        return file;
    }
    // Opened without waiting, so that a FIFO put in place of the file since
    // the walk cannot hold the run, and told by what was opened.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        reason = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat status;
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(opened);
        skipped = true;
        reason = notRegularNote;
        return nullptr;
    }
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(opened, "rb");
    if (!file) {
        reason = std::string("cannot open: ") + std::strerror(errno);
        ::close(opened);
    }
    return file;
}

bool StandardInput::isArchive() const
{
    return startsLikeAnArchive(bytes);
}

StandardInput readStandardInput(std::FILE* input)
{
    StandardInput whole;
    whole.read = readWholeFile(input, whole.bytes);
    if (whole.read == WholeRead::Failed)
        whole.error = errno;
    return whole;
}

void forEachStandardInputClass(const StandardInput& input, const std::function<void(const ClassSource&)>& each,
                               const SourceMessage& message)
{
    if (input.read == WholeRead::Failed) {
        message(standardInputName, std::string("cannot read it: ") + std::strerror(input.error), true);
        return;
    }
    if (input.read == WholeRead::TooLarge) {
        message(standardInputName, "it holds more than a class or an archive can be here (256 MiB); not read", true);
        return;
    }
    if (!input.isArchive()) {
        each(ClassSource{standardInputName, nullptr, std::nullopt, input.bytes, "standard-input.class", {},
                         std::nullopt});
        return;
    }
    std::string reason;
    const auto archive = openArchiveInMemory(input.bytes, reason);
    if (!archive) {
        message(standardInputName, "cannot read it as an archive: " + reason, true);
        return;
    }
    listOpenArchive(OpenArchive{archive.get(), standardInputName, "standard-input"}, each, message, Contents::Read);
}

std::uint64_t countClasses(const StandardInput& input)
{
    std::string reason;
    const auto archive = input.isArchive() ? openArchiveInMemory(input.bytes, reason) : nullptr;
    std::uint64_t count = 0;
    if (archive)
        count = classEntries(archive.get());
    return archive ? count : 1;
}

bool holdsManyClasses(const std::string& input)
{
    std::error_code error;
    return input != "-" && (fs::is_directory(input, error) || isArchive(input));
}

std::uint64_t countClasses(const std::string& input)
{
    std::error_code error;
    if (input == "-")
        return 1;
    if (fs::is_directory(input, error)) {
        const std::vector<FoundClass> found = classFilesBelow(input, {});
        return static_cast<std::uint64_t>(
            std::count_if(found.begin(), found.end(), [](const FoundClass& each) { return each.regular; }));
    }
    if (!isArchive(input))
        return 1;
    std::string reason;
    const auto archive = openArchiveFile(input, reason);
    return archive ? classEntries(archive.get()) : 0;
}

void forEachClass(const std::string& input, const std::function<void(const ClassSource&)>& each,
                  const SourceMessage& message, Contents contents)
{
    std::error_code error;
    if (input == "-")
        each(ClassSource{"standard input", stdin, std::nullopt, {}, "standard-input.class", {}, std::nullopt});
    else if (fs::is_directory(input, error))
        listFolder(input, each, message, contents);
    else if (isArchive(input))
        listArchive(input, each, message, contents);
    else
        listClassFile(input, fs::path(input).filename().string(), each, message, contents, false);
}

