#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/ClassChoice.h"
#include "run/ClassSources.h"
#include "run/ZipLibrary.h"

// Jar and zip archives as inputs, read with libzip: what ClassSources needs
// of them.

struct ArchiveClose {
    void operator()(zip_t* archive) const { zipLibrary().discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveClose>;

// The archive file at `path`, after its prefix if it has one. Opened without
// libzip's consistency checks, which refuse a whole archive for one entry
// of a repeated name; an entry's size and CRC are checked as it is read.
Archive openArchiveFile(const std::string& path, std::string& reason);

// An archive held in memory, opened as one on disk would be, after its
// prefix if it has one; null with why in `reason` when it cannot be.
Archive openArchiveInMemory(std::span<const std::uint8_t> bytes, std::string& reason);

// What an entry may hold at most, and how a message tells that limit.
struct EntryLimit {
    std::uint64_t most;
    const char* what;
};
inline constexpr EntryLimit classLimit{largestEntry, "a class can be (256 MiB)"};

// The bytes of entry `index`, whose `stat` is known, at most the limit's and
// never more than it declares; false with the reason when they cannot be read.
bool readEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, std::vector<std::uint8_t>& bytes,
               std::string& reason, const EntryLimit& limit = classLimit);
// The stat of entry `index`; false with the reason when there is none.
bool statEntry(zip_t* archive, std::uint64_t index, zip_stat_t& stat, std::string& reason);

// The bytes of entry `index`, at most `most` of them (and never more than
// it declares); false with the reason when they cannot be read.
bool readArchiveEntry(zip_t* archive, std::uint64_t index, std::vector<std::uint8_t>& bytes, std::string& reason,
                      std::uint64_t most = largestEntry);

// The most archives one lies in, the file's included, when listed; and the
// most bytes that those held in memory may have in all.
inline constexpr std::size_t deepestArchive = 8;
inline constexpr std::uint64_t mostHeldArchives = largestEntry;

// Where an entry of an archive whose listings go to `folder` has its
// listing, or its own folder: empty when the entry's name would lead
// outside (absolute, or climbing with ".."), or `folder` is empty for that
// reason.
std::string placeBelow(const std::string& folder, const std::string& entry);

// Whether an entry of this name is an archive of classes, listed in turn.
bool namesAnArchive(std::string_view entry);

// An open archive: `path` names it in messages (and for workers), and
// `folder` is the folder below an output folder that its listings go to.
// One that lies in another is held in memory and named "OUTER!/entry.jar".
struct OpenArchive {
    zip_t* archive;
    std::string path;
    std::string folder;
    // Its path below the input given, for the globs: empty for the input
    // itself, else "entry.jar" or "entry.jar!/inner.jar".
    std::string belowInput;
    // The archive file that holds it, for workers (empty when there is none
    // to read again: standard input), and the entries, from the file's
    // inward, of the archives it lies in.
    std::string file;
    std::vector<std::uint64_t> within;
    std::uint64_t held = 0;   // bytes of the archives it lies in held in memory
};

// Calls `each` for every class entry of the archive that `choice` takes, in
// archive order, as forEachClass() does; the classes of an archive in it
// (a jar of a jar) where that entry stands.
void listOpenArchive(const OpenArchive& open, const std::function<void(const ClassSource&)>& each,
                     const SourceMessage& message, Contents contents, const ClassChoice& choice);

// The same of the archive file at `path`, told unreadable when it cannot be
// opened.
void listArchive(const std::string& path, const std::function<void(const ClassSource&)>& each,
                 const SourceMessage& message, Contents contents, const ClassChoice& choice);

// The same of an entry path, "ARCHIVE!/entry.class" or "ARCHIVE!/inner.jar"
// at any depth ("ARCHIVE!/inner.jar!/a/B.class"): the one class, or every
// class of the innermost archive; the empty entry ("ARCHIVE!/") is the
// archive itself.
void listEntryPath(const std::string& input, const std::function<void(const ClassSource&)>& each,
                   const SourceMessage& message, Contents contents, const ClassChoice& choice);

// Archives held in memory, one inside the next, as a worker reads an entry
// of an archive that lies in others.
class NestedArchives {
public:
    // The archive of `within`'s last entry (`outer` itself when it is empty),
    // opened from those before; null with the reason when one cannot be.
    // `outer` is the same at every call.
    zip_t* open(zip_t* outer, const std::vector<std::uint64_t>& within, std::string& reason);

private:
    struct Held {
        std::uint64_t index;
        std::vector<std::uint8_t> bytes;
        Archive archive;   // over `bytes`, so closed first
    };
    std::vector<Held> held_;
};
