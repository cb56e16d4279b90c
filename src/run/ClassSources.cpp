/*
 * Finds the classes that an input stands for and hands them to a callback one at a time.
 * forEachClass() sorts out the kind of input (standard input, folder, entry path, archive, runtime
 * image or single file) and passes it to the matching lister. With Contents::Named a class file is
 * given by path and not opened; otherwise it is open only while the callback runs. The counting
 * functions run the same listing with a callback that only counts, so their totals follow the same
 * choice of classes. Standard input can also be read whole first, which lets an archive arrive
 * there.
 */
#include "run/ClassSources.h"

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
#include "run/FolderWalk.h"
#include "run/ImageInputs.h"
#include "run/RuntimeImage.h"

namespace fs = std::filesystem;

namespace {
bool endsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

constexpr unsigned char zipStart[4] = {'P', 'K', 0x03, 0x04};

// The length is compared first, so input shorter than the signature is no archive and memcmp stays
// within the bytes.
bool startsLikeAnArchive(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof zipStart && std::memcmp(bytes.data(), zipStart, sizeof zipStart) == 0;
}

// A zip archive by its name or its first four bytes.
bool isArchive(const std::string& input)
{
    // A name with one of these ends is enough, even when no such file exists; listArchive() then
    // tells that it cannot be opened.
    if (endsWith(input, ".jar") || endsWith(input, ".zip") || endsWith(input, ".jmod"))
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

// Called once the walk is over, when its list of unread folders is complete. An empty callback
// means that nobody wants to be told.
void tellUnread(const FolderWalk& walk, const SourceMessage& message)
{
    if (!message)
        return;
    for (const FolderWalk::Unread& folder : walk.unread())
        message(folder.folder, "cannot read the folder: " + std::generic_category().message(folder.error), true);
}

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// With Contents::Named only the path is handed on, and opening is left to whoever uses it.
// Otherwise the file is closed when `each` returns, so the callback must finish reading before
// then and not keep the pointer.
void listClassFile(std::string path, std::string outputPath, const std::function<void(const ClassSource&)>& each,
                   const SourceMessage& message, Contents contents, bool regularOnly)
{
    ClassSource source{{}, nullptr, std::nullopt, {}, std::move(outputPath), {}, std::nullopt, regularOnly};
    if (contents == Contents::Named) {
        source.name = path;
        source.path = std::move(path);
        each(source);
        return;
    }
    // The path is moved into the source first; from here on `source.name` is the one to use.
    source.name = std::move(path);
    const OpenedClassFile opened = openClassFile(source.name, regularOnly);
    const std::unique_ptr<std::FILE, FileClose> file(opened.file);
    if (!file) {
        // A file skipped for not being regular is told as a note; one that would not open is told
        // as a fault.
        message(source.name, opened.reason, !opened.skipped);
        return;
    }
    source.file = file.get();
    source.size = opened.size;
    each(source);
}

// Every ".class" name below `folder`, in sorted path order, the folders
// that could not be read told first.
std::vector<FolderWalk::Found> classFilesBelow(const std::string& folder, const SourceMessage& message)
{
    FolderWalk walk(folder);
    std::vector<FolderWalk::Found> classes;
    for (FolderWalk::Found found; walk.next(found);)
        classes.push_back(std::move(found));
    tellUnread(walk, message);
    return classes;
}

// Each answers whether the run's choice took the class.
bool listFound(FolderWalk::Found& found, std::size_t below, const std::function<void(const ClassSource&)>& each,
               const SourceMessage& message, Contents contents, const ClassChoice& choice)
{
    if (!choice.takes(std::string_view(found.path).substr(below)))
        return false;
    if (!found.regular) {
        message(found.path, notRegularNote, false);
        return true;
    }
    // Copied before the next line moves the path away.
    std::string outputPath = found.path.substr(below);
    listClassFile(std::move(found.path), std::move(outputPath), each, message, contents, true);
    return true;
}

// A class found by a walk, given by its path only, in `source`: kept from
// class to class, so that its strings keep their room.
bool listNamed(const FolderWalk::Found& found, std::size_t below, ClassSource& source,
               const std::function<void(const ClassSource&)>& each, const SourceMessage& message,
               const ClassChoice& choice)
{
    if (!choice.takes(std::string_view(found.path).substr(below)))
        return false;
    if (!found.regular) {
        message(found.path, notRegularNote, false);
        return true;
    }
    source.name = found.path;
    source.path = found.path;
    source.outputPath.assign(found.path, below);
    source.regularOnly = true;
    // The next class overwrites `source`, so a callback that keeps a class must copy it.
    each(source);
    return true;
}

// The first classes as the walk finds them, the rest once it is over.
void listAsItGoes(const std::string& folder, std::size_t below, const std::function<void(const ClassSource&)>& each,
                  const SourceMessage& message, const WalkAsItGoes& asItGoes, const ClassChoice& choice)
{
    FolderWalk walk(folder);
    std::vector<FolderWalk::Found> later;
    std::size_t found = 0;
    // One source serves both loops, the classes listed during the walk and those held back until
    // after it.
    ClassSource source;
    bool anyChosen = false;
    for (FolderWalk::Found next; walk.next(next); ++found) {
        // listNamed() stands left of the "||" because it must run for every class; the other way
        // round, listing would stop at the first class taken.
        if (found < asItGoes.ahead)
            anyChosen = listNamed(next, below, source, each, message, choice) || anyChosen;
        else
            later.push_back(next);
        // Called after each 64 paths held back, so that a long walk still gives the caller a turn.
        // With `ahead` at 100, the first call comes at `found` 163, the second at 227.
        if (found >= asItGoes.ahead && (found - asItGoes.ahead) % 64 == 63 && asItGoes.waiting)
            asItGoes.waiting();
    }
    // Unread folders go to the walk's own callback here, not to `message`.
    tellUnread(walk, asItGoes.unread);
    // Told before the classes held back are listed, so the caller knows the walk is over while
    // classes are still to come.
    if (asItGoes.walked)
        asItGoes.walked();
    if (found == 0)
        message(folder, noClassesNote, false);
    for (const FolderWalk::Found& next : later)
        anyChosen = listNamed(next, below, source, each, message, choice) || anyChosen;
    // A folder with no classes and one whose classes were all turned down get different notes, so
    // a glob that matches nothing can be told from an empty folder.
    if (found > 0 && !anyChosen)
        message(folder, noneChosenNote, false);
}

void listFolder(const std::string& folder, const std::function<void(const ClassSource&)>& each,
                const SourceMessage& message, Contents contents, const WalkAsItGoes& asItGoes,
                const ClassChoice& choice)
{
    // Each path found is the folder's, a slash unless it ends in one, and
    // the path below it.
    const std::size_t below = folder.ends_with('/') ? folder.size() : folder.size() + 1;
    // Listing during the walk needs classes given by name and somewhere to report unread folders;
    // otherwise the whole folder is walked before the first class is handed on.
    if (contents == Contents::Named && asItGoes.unread) {
        listAsItGoes(folder, below, each, message, asItGoes, choice);
        return;
    }
    std::vector<FolderWalk::Found> classes = classFilesBelow(folder, message);
    if (classes.empty())
        message(folder, noClassesNote, false);
    bool anyChosen = false;
    for (FolderWalk::Found& found : classes)
        anyChosen = listFound(found, below, each, message, contents, choice) || anyChosen;
    if (!classes.empty() && !anyChosen)
        message(folder, noneChosenNote, false);
}

constexpr const char* standardInputName = "standard input";

// The file and the entries around it stay empty, since standard input cannot be opened again by a
// worker.
OpenArchive standardInputArchive(zip_t* archive)
{
    return OpenArchive{archive, standardInputName, "standard-input", {}, {}, {}, 0};
}

// Counts the entries refused by name as classes: each takes a class's turn.
SourceMessage entriesRefused(std::uint64_t& count)
{
    // A fault named "lib.jar!/a/B.class" adds one, while a fault of "lib.jar" itself, or a mere
    // note, adds nothing. The counter is held by reference and must outlive the callback.
    return [&count](const std::string& name, const std::string&, bool fault) {
        count += fault && name.find("!/") != std::string::npos ? 1 : 0;
    };
}

// An input that names an entry of an archive rather than a file.
bool isEntryPath(const std::string& input)
{
    // A file that really has "!/" in its path wins over the reading as an entry. The link itself
    // is looked at, so a dangling one counts as existing.
    std::error_code error;
    return input.find("!/") != std::string::npos && !fs::exists(fs::symlink_status(input, error));
}

// An entry path into an archive or into a runtime image.
void listEntryPathOf(const std::string& input, const std::function<void(const ClassSource&)>& each,
                     const SourceMessage& message, Contents contents, const ClassChoice& choice)
{
    // The first "!/" ends the file on disk: "a.jar!/b.jar!/C.class" gives "a.jar", and the rest is
    // left to the lister.
    const std::size_t end = input.find("!/");
    const std::string file = input.substr(0, end);
    if (isRuntimeImage(file))
        listImage(file, input.substr(end + 2), input, each, message, contents, choice);
    else
        listEntryPath(input, each, message, contents, choice);
}
}  // namespace

OpenedClassFile openClassFile(const std::string& path, bool regularOnly)
{
    OpenedClassFile opened;
    // A file named by the user may be a pipe or a device, so it is opened plainly, and its size is
    // set only as far as regularFileSize() can tell it.
    if (!regularOnly) {
        opened.file = std::fopen(path.c_str(), "rb");
        if (!opened.file)
            opened.reason = std::string("cannot open: ") + std::strerror(errno);
        else
            opened.size = regularFileSize(opened.file);
        return opened;
    }
    // Opened without waiting, so that a FIFO put in place of the file since
    // the walk cannot hold the run, and told by what was opened. The flag
    // stays: it has no effect on the reads of a regular file.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        opened.reason = std::string("cannot open: ") + std::strerror(errno);
        return opened;
    }
    struct stat status;
    // The open descriptor is examined rather than the path, so the answer holds for the very file
    // that will be read, even if the path is replaced meanwhile.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        opened.skipped = true;
        opened.reason = notRegularNote;
        return opened;
    }
    opened.size = static_cast<std::uint64_t>(status.st_size);
    // From here the stream owns the descriptor, and fclose() closes both; only when fdopen() fails
    // must the descriptor be closed by hand.
    opened.file = ::fdopen(descriptor, "rb");
    if (!opened.file) {
        // The reason is taken before close(), which may change errno.
        opened.reason = std::string("cannot open: ") + std::strerror(errno);
        opened.size.reset();
        ::close(descriptor);
    }
    return opened;
}

// Reads from the descriptor beneath the stream's buffer, which saves a copy. Nothing may have been
// read through `file` before, as bytes already in its buffer would be missed.
WholeRead readWholeUnread(std::FILE* file, std::vector<std::uint8_t>& bytes)
{
    const int descriptor = ::fileno(file);
    return readWhole(
        [descriptor](std::uint8_t* room, std::size_t size) -> std::int64_t {
            ssize_t got;
            do {
                // A read interrupted by a signal is tried again; other errors go back to
                // readWhole() as a negative count.
                got = ::read(descriptor, room, size);
            } while (got < 0 && errno == EINTR);
            return got;
        },
        bytes);
}

bool StandardInput::isArchive() const
{
    return startsLikeAnArchive(bytes);
}

StandardInput readStandardInput(std::FILE* input)
{
    StandardInput whole;
    whole.read = readWholeFile(input, whole.bytes);
    // Kept at once, as any later library call may change errno before the message is made.
    if (whole.read == WholeRead::Failed)
        whole.error = errno;
    return whole;
}

void forEachStandardInputClass(const StandardInput& input, const std::function<void(const ClassSource&)>& each,
                               const SourceMessage& message, const ClassChoice& choice)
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
    // The archive is opened over the bytes of `input`, which must therefore stay unchanged until
    // the listing ends.
    const auto archive = openArchiveInMemory(input.bytes, reason);
    if (!archive) {
        message(standardInputName, "cannot read it as an archive: " + reason, true);
        return;
    }
    listOpenArchive(standardInputArchive(archive.get()), each, message, Contents::Read, choice);
}

// Anything that is not an archive that opens counts as one: a single class, or input that will be
// told as one failure.
std::uint64_t countClasses(const StandardInput& input, const ClassChoice& choice)
{
    std::string reason;
    const auto archive = input.isArchive() ? openArchiveInMemory(input.bytes, reason) : nullptr;
    if (!archive)
        return 1;
    std::uint64_t count = 0;
    listOpenArchive(standardInputArchive(archive.get()), [&](const ClassSource&) { ++count; },
                    entriesRefused(count), Contents::Named, choice);
    return count;
}

std::string fileOfInput(const std::string& input)
{
    return isEntryPath(input) ? input.substr(0, input.find("!/")) : input;
}

// An entry path or jrt: name is judged by its ending alone, without opening anything. Other inputs
// are looked at on disk, and a file without an archive's name may be opened to read its first
// bytes.
bool holdsManyClasses(const std::string& input)
{
    std::error_code error;
    if (isEntryPath(input) || isJrtName(input))
        return !input.ends_with(".class");
    return input != "-" && (fs::is_directory(input, error) || isArchive(input) || isRuntimeImage(input));
}

std::uint64_t countClasses(const std::string& input, const ClassChoice& choice)
{
    std::uint64_t count = 0;
    // Refused entries are added through the message callback, so one archive with three classes
    // and one refused entry counts four.
    forEachClass(input, [&](const ClassSource&) { ++count; }, entriesRefused(count), Contents::Named, choice);
    return count;
}

void forEachClass(const std::string& input, const std::function<void(const ClassSource&)>& each,
                  const SourceMessage& message, Contents contents, const WalkAsItGoes& asItGoes,
                  const ClassChoice& choice)
{
    std::error_code error;
    if (input == "-")
        each(ClassSource{"standard input", stdin, std::nullopt, {}, "standard-input.class", {}, std::nullopt});
    else if (fs::is_directory(input, error))
        listFolder(input, each, message, contents, asItGoes, choice);
    else if (isEntryPath(input))
        listEntryPathOf(input, each, message, contents, choice);
    else if (isArchive(input))
        listArchive(input, each, message, contents, choice);
    else if (isRuntimeImage(input))
        listImage(input, {}, input, each, message, contents, choice);
    else
        listClassFile(input, fs::path(input).filename().string(), each, message, contents, false);
}

void forEachClass(const std::string& input, const std::function<void(const ClassSource&)>& each,
                  const SourceMessage& message, Contents contents, const ClassChoice& choice)
{
    forEachClass(input, each, message, contents, WalkAsItGoes{}, choice);
}
