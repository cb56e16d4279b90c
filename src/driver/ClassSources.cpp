/*
 * Finds the classes that an input stands for (one file, a folder tree, a zip archive or standard
 * input) and hands them one by one to a callback, with the name to show and the relative path for
 * the listing. What cannot be read goes to a message callback instead, and the walk carries on
 * with the next class. With Contents::Named nothing is read: a source then carries the path, and
 * for an archive the entry's index, which openClassFile and EntryReader::read turn into contents
 * later. The counting functions use the same folder walk and entry filter as the listing ones, so
 * both see the same names.
 */
#include "driver/ClassSources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "driver/FileIdentity.h"

namespace fs = std::filesystem;

namespace {
bool endsWith(const std::string& text, std::string_view end)
{
    // The sizes are compared first, as the subtraction would wrap for a text shorter than the
    // ending. Case matters: "A.JAR" does not end in ".jar".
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
    // The name alone decides here, so a missing "x.jar" still counts as an archive and the failure
    // is reported when it is opened as one.
    if (endsWith(input, ".jar") || endsWith(input, ".zip"))
        return true;
    // Only a regular file is looked into: what is read from a pipe is gone
    // for the class, and a FIFO would wait for a writer.
    std::error_code error;
    if (!fs::is_regular_file(input, error))
        return false;
    std::FILE* file = std::fopen(input.c_str(), "rb");
    // Not an archive as far as can be told; the caller then takes it for a class file, and opening
    // that reports the error.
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

// Hands on one class file. The file is open only while `each` runs and is closed on return, so the
// callback must not keep `source.file`. With Contents::Named it is not opened at all, and a
// missing file goes unnoticed here.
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
        // The last argument tells a failure (true) from a mere note (false); a file passed over
        // for not being regular is a note.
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

// Every ".class" name below `folder`, walked without recursion and without
// following links to folders, in sorted path order. A link to a file is
// followed, as opening it would.
std::vector<FoundClass> classFilesBelow(const std::string& folder, const SourceMessage& message)
{
    // Folders still to be read, used as a stack. The order in which a folder yields its names is
    // unspecified, which is why the result is sorted at the end.
    std::vector<fs::path> pending{fs::path(folder)};
    std::vector<FoundClass> classes;
    while (!pending.empty()) {
        // A copy, since pop_back destroys the element and push_back below may move the others.
        const fs::path at = pending.back();
        pending.pop_back();
        std::error_code error;
        // The error_code forms keep an unreadable folder from throwing: the loop ends, the error
        // is reported below, and the classes found so far are kept.
        for (fs::directory_iterator it(at, error), end; !error && it != end; it.increment(error)) {
            std::error_code kindError;
            // is_directory follows links and is_symlink does not, so a linked folder is not
            // entered; this also keeps a link to a parent folder from making the walk endless.
            if (it->is_directory(kindError) && !it->is_symlink(kindError)) {
                pending.push_back(it->path());
                continue;
            }
            // A file named just ".class" has no extension by the rules of std::filesystem and is
            // passed over.
            if (it->path().extension() != ".class")
                continue;
            const fs::file_status status = it->status(kindError);
            if (fs::is_directory(status))
                continue;
            // Missing (a dangling link) or unknown: opening it tells why.
            const bool known = fs::exists(status) && status.type() != fs::file_type::unknown;
            classes.push_back(FoundClass{it->path().string(), !known || fs::is_regular_file(status)});
        }
        // `message` may be empty: countClasses passes none, so its walk is silent.
        if (error && message)
            message(at.string(), "cannot read the folder: " + error.message(), true);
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
    for (const FoundClass& found : classes) {
        // A regular file goes on with its path relative to the folder: for "lib", "lib/a/B.class"
        // is listed at "a/B.class". It is tested once more when opened, as it may have changed
        // since the walk.
        if (!found.regular)
            message(found.path, notRegularNote, false);
        else
            listClassFile(found.path, fs::path(found.path).lexically_relative(folder).generic_string(), each,
                          message, contents, true);
    }
}

// An entry's name as a path below the archive's folder, its "." and empty
// parts left out; empty when it is absolute or climbs with "..".
std::string safeEntryPath(const std::string& entry)
{
    // A backslash is refused outright, since it separates folders on some systems and not on
    // others.
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string::npos)
        return {};
    std::string path;
    for (const auto& part : fs::path(entry)) {
        const std::string text = part.string();
        // Refused wherever it stands, even in "a/../B.class", which would not leave the folder. By
        // contrast "a//./B.class" merely loses its idle parts and gives "a/B.class".
        if (text == "..")
            return {};
        if (text.empty() || text == "." || text == "/")
            continue;
        path += path.empty() ? text : "/" + text;
    }
    return path;
}

// zip_discard closes the archive without writing anything back.
struct ArchiveClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string before zip_error_fini, as the text belongs to the error object.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The bytes of entry `index`, at most largestEntry of them; false with the
// reason when they cannot be read.
bool readEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, std::vector<std::uint8_t>& bytes,
               std::string& reason)
{
    // The size the archive declares, looked at only when libzip marks it as present, turns away an
    // oversized entry before any of it is inflated. The TooLarge case below covers an entry that
    // declares less than it holds, or nothing.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > largestEntry) {
        reason = "its size of " + std::to_string(stat.size) + " bytes is more than a class can be (256 MiB); not read";
        return false;
    }
    std::unique_ptr<zip_file_t, EntryClose> entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        reason = std::string("cannot read it: ") + zip_strerror(archive);
        return false;
    }
    switch (readWhole([&](std::uint8_t* room, std::size_t size) { return zip_fread(entry.get(), room, size); }, bytes)) {
    case WholeRead::Done: return true;
    case WholeRead::Failed: reason = std::string("cannot read it: ") + zip_file_strerror(entry.get()); return false;
    case WholeRead::TooLarge: reason = "it inflates to more than a class can be (256 MiB); not read"; return false;
    }
    return false;
}

// The archive's entries whose names end in ".class", by their index.
template <class Each>
void forEachClassEntry(zip_t* archive, Each each)
{
    // Entries come in the archive's own order, not sorted as a folder's are. One whose details or
    // name cannot be had is passed over without a message.
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_NAME) &&
            endsWith(stat.name, ".class"))
            each(static_cast<zip_uint64_t>(i), stat);
    }
}

// An open archive: `path` names it in messages (and for workers), and
// `folder` is the folder below an output folder that its listings go to.
struct OpenArchive {
    // Borrowed: the caller's unique_ptr owns the handle and must outlive the listing.
    zip_t* archive;
    std::string path;
    std::string folder;
};

void listOpenArchive(const OpenArchive& open, const std::function<void(const ClassSource&)>& each,
                     const SourceMessage& message, Contents contents)
{
    zip_t* archive = open.archive;
    const std::string& path = open.path;
    // One buffer serves the entries in turn, so a view of it taken for one class must not be used
    // after its `each` call.
    std::vector<std::uint8_t> bytes;
    bool anyClass = false;
    forEachClassEntry(archive, [&](zip_uint64_t index, const zip_stat_t& stat) {
        // Set before the entry is read, so that an archive whose classes all fail is not also
        // reported as having none.
        anyClass = true;
        const std::string entryName = stat.name;
        const std::string name = path + "!/" + entryName;
        const std::string inside = safeEntryPath(entryName);
        // For "com/a/B.class" in "lib/app.jar" the name shown is "lib/app.jar!/com/a/B.class" and
        // the listing goes to "app.jar/com/a/B.class". When safeEntryPath refuses the name, the
        // output path stays empty but the class is still handed on.
        ClassSource source{name, nullptr, std::nullopt, {}, inside.empty() ? std::string() : open.folder + "/" + inside,
                           {}, std::nullopt};
        // The path becomes the archive's own, without the entry: with the index it makes the pair
        // that EntryReader::read takes.
        if (contents == Contents::Named) {
            source.path = path;
            source.entry = index;
            each(source);
            return;
        }
        std::string reason;
        if (!readEntry(archive, index, stat, bytes, reason)) {
            // The return leaves only the lambda, so the entries after a bad one are still read.
            message(name, reason, true);
            return;
        }
        source.bytes = bytes;
        each(source);
    });
    if (!anyClass)
        message(path, "no class files in it", false);
}

void listArchive(const std::string& path, const std::function<void(const ClassSource&)>& each,
                 const SourceMessage& message, Contents contents)
{
    int code = 0;
    std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        message(path, "cannot read it as an archive: " + zipErrorText(code), true);
        return;
    }
    listOpenArchive(OpenArchive{archive.get(), path, fs::path(path).filename().string()}, each, message, contents);
}

// An archive held in memory, opened as one on disk would be; null with why
// in `reason` when it cannot be.
std::unique_ptr<zip_t, ArchiveClose> openArchiveInMemory(std::span<const std::uint8_t> bytes, std::string& reason)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It is not copied either, so `bytes` must stay
    // alive and unchanged as long as the archive is open.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        // The archive owns its source once it is open, and only then.
        zip_source_free(source);
        reason = zip_error_strerror(&error);
    }
    zip_error_fini(&error);
    return std::unique_ptr<zip_t, ArchiveClose>(archive);
}

constexpr const char* standardInputName = "standard input";
}  // namespace

// Returns an open file that the caller must close, or null with `reason` filled in. `skipped` is
// true only when something was opened but not found to be a regular file. Without `regularOnly`
// any kind of file is opened, and a FIFO waits for its writer.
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
    // fstat asks about the descriptor, not the path, so replacing the file between the two calls
    // cannot change the answer.
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(opened);
        skipped = true;
        reason = notRegularNote;
        return nullptr;
    }
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    // Once this succeeds the FILE owns the descriptor and fclose closes both. On failure it is
    // closed by hand, after errno has been turned into text, as close may change errno.
    std::FILE* file = ::fdopen(opened, "rb");
    if (!file) {
        reason = std::string("cannot open: ") + std::strerror(errno);
        ::close(opened);
    }
    return file;
}

bool StandardInput::isArchive() const
{
    // Standard input has no file name to go by, so only its first bytes decide.
    return startsLikeAnArchive(bytes);
}

// Takes the whole input into memory, because a pipe can be read only once and a zip archive needs
// access at any position. The result can then be counted and listed as often as needed.
StandardInput readStandardInput(std::FILE* input)
{
    StandardInput whole;
    whole.read = readWhole(
        [&](std::uint8_t* room, std::size_t size) -> std::int64_t {
            // fread returns 0 both at the end and on an error, which ferror tells apart. Bytes
            // that arrived before an error are passed on first, and the next call reports the -1.
            const std::size_t got = std::fread(room, 1, size, input);
            return got == 0 && std::ferror(input) ? -1 : static_cast<std::int64_t>(got);
        },
        whole.bytes);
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
    // Anything that does not start like an archive is handed on as one class, whatever it holds;
    // no check is made here.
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
    // Always Contents::Read: this archive has no path by which an entry could be opened again
    // later.
    listOpenArchive(OpenArchive{archive.get(), standardInputName, "standard-input"}, each, message, Contents::Read);
}

std::uint64_t countClasses(const StandardInput& input)
{
    std::string reason;
    const auto archive = input.isArchive() ? openArchiveInMemory(input.bytes, reason) : nullptr;
    std::uint64_t count = 0;
    if (archive)
        forEachClassEntry(archive.get(), [&](zip_uint64_t, const zip_stat_t&) { ++count; });
    // One for anything but an archive that opens, a failed read included; an archive that opens
    // without classes gives 0.
    return archive ? count : 1;
}

// Tells the kind of input, not the number: a folder or an archive with a single class, or none,
// still gives true.
bool holdsManyClasses(const std::string& input)
{
    std::error_code error;
    return input != "-" && (fs::is_directory(input, error) || isArchive(input));
}

// Counts by name without opening a class, so the result can exceed the number of calls to `each`:
// a class that later cannot be read is counted too.
std::uint64_t countClasses(const std::string& input)
{
    std::error_code error;
    if (input == "-")
        return 1;
    if (fs::is_directory(input, error)) {
        const std::vector<FoundClass> found = classFilesBelow(input, {});
        // Leaves out what listFolder would only mention in a note.
        return static_cast<std::uint64_t>(
            std::count_if(found.begin(), found.end(), [](const FoundClass& each) { return each.regular; }));
    }
    if (!isArchive(input))
        return 1;
    int code = 0;
    std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(input.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    std::uint64_t count = 0;
    if (archive)
        forEachClassEntry(archive.get(), [&](zip_uint64_t, const zip_stat_t&) { ++count; });
    // Stays 0 when the archive cannot be opened; listArchive is what reports why.
    return count;
}

// The order of the tests matters. "-" comes first, so a file of that name must be given as "./-";
// a folder comes before an archive, so a folder called "x.jar" is walked. Whatever is left, a
// missing path included, is treated as a class file, whose opening reports the trouble. Standard
// input is passed on unread and as one class; an archive arriving there needs readStandardInput
// and forEachStandardInputClass.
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

// The one archive kept open between reads, with the path it was opened by.
struct EntryReader::Open {
    std::string path;
    std::unique_ptr<zip_t, ArchiveClose> archive;
};

EntryReader::EntryReader() = default;
// Defined here, after Open, because destroying one needs the complete type.
EntryReader::~EntryReader() = default;

// Reads one entry by index. Successive reads from the same archive share one open handle, while
// switching between archives opens again at each switch, so requests are best grouped by archive.
// Only the path text is compared: a file replaced on disk in the meantime is not noticed.
bool EntryReader::read(const std::string& archive, std::uint64_t index, std::vector<std::uint8_t>& bytes,
                       std::string& reason)
{
    if (!open_ || open_->path != archive) {
        int code = 0;
        // Dropped before the new archive is opened, so at most one is open at a time and, after a
        // failure, the next call starts afresh instead of using the old one.
        open_.reset();
        std::unique_ptr<zip_t, ArchiveClose> opened(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
        if (!opened) {
            reason = "cannot read it as an archive: " + zipErrorText(code);
            return false;
        }
        open_ = std::make_unique<Open>(Open{archive, std::move(opened)});
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An index beyond the last entry also ends here, with libzip's reason.
    if (zip_stat_index(open_->archive.get(), index, 0, &stat) != 0) {
        reason = std::string("cannot read it: ") + zip_strerror(open_->archive.get());
        return false;
    }
    return readEntry(open_->archive.get(), index, stat, bytes, reason);
}
