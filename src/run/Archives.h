#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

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

// Every class entry, the duplicates among them, as a run counts its classes.
std::uint64_t classEntries(zip_t* archive);

// An open archive: `path` names it in messages (and for workers), and
// `folder` is the folder below an output folder that its listings go to.
struct OpenArchive {
    zip_t* archive;
    std::string path;
    std::string folder;
};

// Calls `each` for every class entry of the archive, in archive order, as
// forEachClass() does.
void listOpenArchive(const OpenArchive& open, const std::function<void(const ClassSource&)>& each,
                     const SourceMessage& message, Contents contents);

// The same of the archive file at `path`, told unreadable when it cannot be
// opened.
void listArchive(const std::string& path, const std::function<void(const ClassSource&)>& each,
                 const SourceMessage& message, Contents contents);
