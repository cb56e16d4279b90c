#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "run/ClassChoice.h"

// One class to list: its name in messages and headings, and where its bytes
// are: an open file (a class file, standard input) or memory (an entry of an
// archive).
struct ClassSource {
    std::string name;
    std::FILE* file = nullptr;
    std::optional<std::uint64_t> size;   // the file's size, when it is known
    std::span<const std::uint8_t> bytes;  // when `file` is null
    // Where its listing goes below an output folder: a class file's own
    // name, a path below a folder, or the archive's name and the entry's
    // path. Empty when the entry's name would lead outside (".." or an
    // absolute path).
    std::string outputPath;
    // When its bytes are left for another process to read (Contents::Named):
    // the class file, or the archive and the entry's index in it.
    std::string path;
    std::optional<std::uint64_t> entry;
    // Found by a folder walk: only a regular file is opened, never one that
    // could keep the run waiting (a FIFO, a device).
    bool regularOnly = false;
    // For an entry of an archive that lies in others: the entries, from the
    // file's inward, of the archives that hold it.
    std::vector<std::uint64_t> within{};
    // `path` is a runtime image, and `entry` the class's location in it.
    bool inImage = false;
};

// Whether forEachClass() gives each class's bytes (an open file or the bytes
// of an entry) or only where they are, for a worker to read.
enum class Contents { Read, Named };

// The largest archive entry that is read: no class file comes near it, and an
// entry that claims or inflates to more is refused rather than held in memory.
inline constexpr std::uint64_t largestEntry = std::uint64_t{256} << 20;

// How reading bytes whole, at most largestEntry of them, ended.
enum class WholeRead { Done, Failed, TooLarge };

// Reads the bytes that `read(room, size)` gives (how many it put in room, 0
// at the end, below 0 on an error) into `bytes`, never more than `most`
// of them.
template <class Read>
WholeRead readWhole(Read read, std::vector<std::uint8_t>& bytes, std::uint64_t most = largestEntry)
{
    bytes.clear();
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const std::int64_t got = read(chunk, sizeof chunk);
        if (got < 0)
            return WholeRead::Failed;
        if (got == 0)
            return WholeRead::Done;
        if (bytes.size() + static_cast<std::uint64_t>(got) > most)
            return WholeRead::TooLarge;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// The same of what is left to read of `file`.
inline WholeRead readWholeFile(std::FILE* file, std::vector<std::uint8_t>& bytes)
{
    return readWhole(
        [file](std::uint8_t* room, std::size_t size) -> std::int64_t {
            const std::size_t got = std::fread(room, 1, size, file);
            return got == 0 && std::ferror(file) ? -1 : static_cast<std::int64_t>(got);
        },
        bytes);
}

// The same of a file opened by this process and not yet read through its
// FILE, from its descriptor: no stdio buffer is made for it (nor the fstat
// that sizes one), and the end is read once rather than twice.
WholeRead readWholeUnread(std::FILE* file, std::vector<std::uint8_t>& bytes);

// What is said of an input or one of its entries: a fault (the run fails) or
// a note.
using SourceMessage = std::function<void(const std::string& name, const std::string& text, bool fault)>;

// The note for a file of a folder walk that is not a regular file.
inline constexpr const char* notRegularNote = "not a regular file; skipped";
// The notes for a folder or archive with no class files, and for one whose
// class files the run's choice all leaves out.
inline constexpr const char* noClassesNote = "no class files in it";
// An archive's or a runtime image's second entry of a name.
inline constexpr const char* duplicateText = "a second entry of this name; not read (the first is kept)";
inline constexpr const char* noneChosenNote = "no class files in it chosen by --include, --exclude or --release";

// A class file opened for reading, or why it was not.
struct OpenedClassFile {
    std::FILE* file = nullptr;
    std::optional<std::uint64_t> size;   // when it is a regular file
    std::string reason;
    bool skipped = false;   // left unread as not a regular file
};

// Opens the class file at `path` for reading. With `regularOnly`, anything
// but a regular file is left unread (opened without waiting, and closed at
// once), and told as skipped.
OpenedClassFile openClassFile(const std::string& path, bool regularOnly);

// Standard input read whole, at most largestEntry bytes: an archive when it
// starts like a zip archive, else one class.
struct StandardInput {
    std::vector<std::uint8_t> bytes;
    WholeRead read = WholeRead::Done;
    int error = 0;   // the errno of a read that failed

    bool isArchive() const;
};
StandardInput readStandardInput(std::FILE* input);

// Calls `each` for every class of standard input once read whole: itself,
// named "standard input", or every class entry of the archive it holds,
// named "standard input!/entry" and listed below an output folder as those
// of an archive named "standard-input".
void forEachStandardInputClass(const StandardInput& input, const std::function<void(const ClassSource&)>& each,
                               const SourceMessage& message, const ClassChoice& choice = {});
std::uint64_t countClasses(const StandardInput& input, const ClassChoice& choice = {});

// The file that `input` reads: itself, or of an entry path the archive file.
std::string fileOfInput(const std::string& input);

// True when `input` holds many classes: a folder, an archive, a runtime
// image, or an entry path or jrt: name of none of its classes in particular.
bool holdsManyClasses(const std::string& input);

// Calls `each` for every class that `input` names, in order: a class file or
// "-" (standard input) itself; for a folder, every ".class" file below it, in
// sorted path order; for a jar or zip archive, every entry whose name ends in
// ".class", in archive order, read into memory and named "ARCHIVE!/entry",
// and the classes of the archives in it, named "ARCHIVE!/inner.jar!/entry";
// for an entry path ("ARCHIVE!/entry", see listEntryPath), what it names;
// for a runtime image or an entry path into one, its classes (see listImage).
// Of folders, archives and images, only the classes that `choice` takes.
// What cannot be read is told to `message`, and the rest goes on.
// With Contents::Named, files are not opened and entries not read: each
// source has only its path (and entry), and what cannot be read is found by
// whoever reads it; and with `asItGoes.unread` too, a folder's classes are
// given as its walk finds them (see WalkAsItGoes).
struct WalkAsItGoes;
void forEachClass(const std::string& input, const std::function<void(const ClassSource&)>& each,
                  const SourceMessage& message, Contents contents, const WalkAsItGoes& asItGoes,
                  const ClassChoice& choice = {});
void forEachClass(const std::string& input, const std::function<void(const ClassSource&)>& each,
                  const SourceMessage& message, Contents contents = Contents::Read, const ClassChoice& choice = {});

// A folder's walk told as it goes: its first `ahead` classes are given as it
// finds them; once it is over, the folders it could not read are told to
// `unread` (they come before its classes, wherever they were met), then
// `walked` is called, and then the rest of its classes are given, so that
// what waits for the walk stays bounded. Meanwhile, `waiting` is called at
// every 64th class kept back, for the work given to go on.
struct WalkAsItGoes {
    SourceMessage unread;
    std::function<void()> walked;
    std::size_t ahead = 8192;
    std::function<void()> waiting;
};

// Reads the entries of archives that forEachClass() named, keeping the last
// archive open for the entries after it.
class EntryReader {
public:
    EntryReader();
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // The bytes of entry `index` of `archive`, at most largestEntry of them;
    // false, with the reason as forEachClass() tells it, when they cannot be read.
    // An entry of an archive in others, `within` as ClassSource holds it.
    bool read(const std::string& archive, const std::vector<std::uint64_t>& within, std::uint64_t index,
              std::vector<std::uint8_t>& bytes, std::string& reason);
    // The same of the class at location `index` of the runtime image `image`.
    bool readFromImage(const std::string& image, std::uint64_t index, std::vector<std::uint8_t>& bytes,
                       std::string& reason);
    // The bytes of a source given by where it is (Contents::Named), an
    // entry of an archive or of a runtime image.
    bool read(const ClassSource& source, std::vector<std::uint8_t>& bytes, std::string& reason)
    {
        return source.inImage ? readFromImage(source.path, source.entry.value_or(0), bytes, reason)
                              : read(source.path, source.within, source.entry.value_or(0), bytes, reason);
    }

private:
    struct Open;
    std::unique_ptr<Open> open_;
};

// How many classes forEachClass() would give for `input`, and entries it
// would tell unreadable, counted without reading any class.
std::uint64_t countClasses(const std::string& input, const ClassChoice& choice = {});
