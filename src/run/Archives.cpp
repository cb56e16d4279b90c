/*
 * Lists the classes of an archive, with those in archives nested in it, and reads single entries
 * by index. A listing opens the file and describes it in an OpenArchive; listClassesOf and
 * listInner then call each other to go down a level, sharing one ArchiveWalk. Nested archives are
 * read into memory, so openHeld bounds their depth and bytes, for listings and for NestedArchives
 * alike. With Contents::Named a listing hands out locations instead of bytes, in the terms
 * EntryReader::read takes; EntryReader keeps its last file open between calls.
 */
#include "run/Archives.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/TextParts.h"
#include "run/MultiRelease.h"
#include "run/RuntimeImage.h"

namespace fs = std::filesystem;

namespace {
std::string safeEntryPath(const std::string& entry);
}  // namespace

std::string placeBelow(const std::string& folder, const std::string& entry)
{
    const std::string inside = safeEntryPath(entry);
    // An empty folder gives an empty place, so once one archive on the way has no place, nothing
    // inside it gets one either.
    return inside.empty() || folder.empty() ? std::string() : folder + "/" + inside;
}

namespace {

// An entry's name as a path below the archive's folder, its "." and empty
// parts left out; empty when it is absolute or climbs with "..".
std::string safeEntryPath(const std::string& entry)
{
    // A backslash anywhere in the name also leaves the result empty.
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string::npos)
        return {};
    std::string path;
    for (const auto& part : fs::path(entry)) {
        const std::string text = part.string();
        // Refused even where the climb would stay inside, as in "a/../b".
        if (text == "..")
            return {};
        // A trailing slash shows up as an empty last part: "a/./b/" comes apart as "a", ".", "b"
        // and "", and gives "a/b".
        if (text.empty() || text == "." || text == "/")
            continue;
        path += path.empty() ? text : "/" + text;
    }
    return path;
}

// The archive's entries whose names end in ".class", and those that are
// archives of classes, by their index; an entry of a name seen before goes
// to `duplicate` instead.
template <class Each, class Duplicate>
void forEachClassEntry(zip_t* archive, Each each, Duplicate duplicate)
{
    // Classes and archives share this set, and the first entry of a name wins.
    std::set<std::string> names;
    const zip_int64_t entries = zipLibrary().get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        zipLibrary().stat_init(&stat);
        // An entry that cannot be looked up, or has no name, is passed over without a message.
        if (zipLibrary().stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        const std::string_view name = stat.name;
        const bool isClass = name.ends_with(".class");
        if (!isClass && !namesAnArchive(name))
            continue;
        if (names.insert(stat.name).second)
            each(static_cast<zip_uint64_t>(i), stat, isClass);
        else
            duplicate(stat);
    }
}

}  // namespace

bool namesAnArchive(std::string_view entry)
{
    // The match is case-sensitive: "lib.JAR" is not taken for an archive.
    for (const std::string_view end : {".jar", ".zip", ".war", ".ear"})
        if (entry.ends_with(end))
            return true;
    return false;
}

namespace {
// An archive that lies in another, read into memory and opened; it keeps
// the bytes it is opened over.
struct InnerArchive {
    // Declared before the archive so that it is destroyed after it: the archive reads from these
    // bytes until it is closed.
    std::vector<std::uint8_t> bytes;
    Archive archive;
};

// Entry `index` of `holder`, which lies in `depth` archives that hold
// `held` bytes in memory, read and opened as an archive in `bytes`; or why
// it cannot be.
bool openHeld(zip_t* holder, std::uint64_t index, const zip_stat_t& stat, std::size_t depth, std::uint64_t held,
              std::vector<std::uint8_t>& bytes, Archive& archive, std::string& reason)
{
    // Depth counts the archives held in memory and leaves out the file itself. An archive directly
    // in the file has depth 0 and already lies inside one other, hence the + 1.
    if (depth + 1 >= deepestArchive) {
        reason = "an archive inside " + std::to_string(deepestArchive - 1) + " others; not read";
        return false;
    }
    // Only the enclosing archives count towards `held`. Going by the 256 MiB in the message, with
    // 200 MiB held the next archive may take 56 MiB. The subtraction relies on `held` never
    // passing the total, which holds because each archive was read under this same limit.
    const EntryLimit limit{mostHeldArchives - held, "the archives inside archives may hold in memory (256 MiB in all)"};
    if (!readEntry(holder, index, stat, bytes, reason, limit))
        return false;
    // The archive is opened over `bytes` without a copy, so the caller must keep them unchanged
    // for as long as it is open.
    archive = openArchiveInMemory(bytes, reason);
    if (!archive)
        reason = "cannot read it as an archive: " + reason;
    return archive != nullptr;
}

// Entry `index` of `outer` opened as an archive, or why it cannot be.
bool openInner(const OpenArchive& outer, std::uint64_t index, const zip_stat_t& stat, InnerArchive& inner,
               std::string& reason)
{
    return openHeld(outer.archive, index, stat, outer.within.size(), outer.held, inner.bytes, inner.archive, reason);
}

// The archive that lies in `outer` at `entry`, as listed.
OpenArchive innerOf(const OpenArchive& outer, const InnerArchive& inner, std::uint64_t index,
                    const std::string& entry)
{
    // The way down is a list of entry indexes, one for each archive entered, which
    // NestedArchives::open can follow again later.
    std::vector<std::uint64_t> within = outer.within;
    within.push_back(index);
    // For a.jar at lib/a.jar in /x/app.war, the path becomes "/x/app.war!/lib/a.jar", the folder
    // "app.war/lib/a.jar" and belowInput "lib/a.jar"; c.jar inside that one gets belowInput
    // "lib/a.jar!/c.jar". The result only borrows the archive, so `inner` must outlive it.
    return OpenArchive{inner.archive.get(),
                       outer.path + "!/" + entry,
                       placeBelow(outer.folder, entry),
                       outer.belowInput.empty() ? entry : outer.belowInput + "!/" + entry,
                       outer.file,
                       std::move(within),
                       outer.held + inner.bytes.size()};
}

// A class entry of an archive as a source: read, or with Contents::Named
// told by where it is.
void listEntry(const OpenArchive& open, std::uint64_t index, const zip_stat_t& stat,
               const std::function<void(const ClassSource&)>& each, const SourceMessage& message, Contents contents,
               std::vector<std::uint8_t>& bytes)
{
    const std::string entryName = stat.name;
    ClassSource source{open.path + "!/" + entryName, nullptr, std::nullopt, {}, placeBelow(open.folder, entryName),
                       {}, std::nullopt};
    // Nothing is read here. The file, the way down and the index are what EntryReader::read needs
    // to fetch the class later.
    if (contents == Contents::Named) {
        source.path = open.file;
        source.entry = index;
        source.within = open.within;
        each(source);
        return;
    }
    std::string reason;
    // A class that cannot be read is reported and left out, and the walk goes on with the next
    // entry.
    if (!readEntry(open.archive, index, stat, bytes, reason)) {
        message(source.name, reason, true);
        return;
    }
    source.bytes = bytes;
    each(source);
}

// What a walk over an archive and the archives in it gives its classes to,
// and the room each class is read into, one for every level.
struct ArchiveWalk {
    // The walk holds references only, so what it is made from must last until the walk ends.
    const std::function<void(const ClassSource&)>& each;
    const SourceMessage& message;
    Contents contents;
    const ClassChoice& choice;
    std::vector<std::uint8_t> bytes{};
    std::uint64_t chosen = 0;   // the classes taken, at every level
};

// Whether the archive holds a class entry, or an archive that holds one.
bool listClassesOf(const OpenArchive& open, ArchiveWalk& walk);

bool listInner(const OpenArchive& outer, std::uint64_t index, const zip_stat_t& stat, ArchiveWalk& walk)
{
    // Local to this call, so its bytes are freed before the next sibling is read; only archives
    // inside one another add up in memory.
    InnerArchive inner;
    std::string reason;
    if (!openInner(outer, index, stat, inner, reason)) {
        walk.message(outer.path + "!/" + stat.name, reason, true);
        // What it holds is unknown, so it counts as holding classes; otherwise the outer archive
        // could be reported as having none on top of this error.
        return true;
    }
    const OpenArchive open = innerOf(outer, inner, index, stat.name);
    const bool anyClass = listClassesOf(open, walk);
    // The note names the innermost archive first; returning false then lets the outer one get its
    // own note if it has no class elsewhere.
    if (!anyClass)
        walk.message(open.path, noClassesNote, false);
    return anyClass;
}

bool listClassesOf(const OpenArchive& open, ArchiveWalk& walk)
{
    // Made anew for each archive, as the release entries are looked up in the archive that holds
    // them.
    std::optional<ReleaseEntries> release;
    if (walk.choice.release)
        release.emplace(open.archive, *walk.choice.release);
    bool anyClass = false;
    forEachClassEntry(open.archive, [&](zip_uint64_t index, const zip_stat_t& stat, bool isClass) {
        if (!isClass) {
            // listInner stands on the left of the || so that it runs even when a class has already
            // been found.
            anyClass = listInner(open, index, stat, walk) || anyClass;
            return;
        }
        // Set before the choices below, so an archive whose classes are all turned down is not
        // reported as having none.
        anyClass = true;
        const std::string_view name = stat.name;
        if (release && !release->takes(index, name))
            return;
        // Classes are matched by their path below the input: "p/A.class" in the input archive
        // itself, "lib/a.jar!/p/A.class" in one nested in it.
        if (!walk.choice.takes(open.belowInput.empty() ? std::string(name)
                                                       : open.belowInput + "!/" + std::string(name)))
            return;
        // Counted before it is read, so a class that then fails to read still counts as chosen.
        ++walk.chosen;
        listEntry(open, index, stat, walk.each, walk.message, walk.contents, walk.bytes);
    }, [&](const zip_stat_t& stat) { walk.message(open.path + "!/" + stat.name, duplicateText, true); });
    return anyClass;
}
}  // namespace

void listOpenArchive(const OpenArchive& open, const std::function<void(const ClassSource&)>& each,
                     const SourceMessage& message, Contents contents, const ClassChoice& choice)
{
    ArchiveWalk walk{each, message, contents, choice};
    // Two different outcomes: no class anywhere, or classes present but none taken by the choice
    // at any level.
    if (!listClassesOf(open, walk))
        message(open.path, noClassesNote, false);
    else if (walk.chosen == 0)
        message(open.path, noneChosenNote, false);
}

void listArchive(const std::string& path, const std::function<void(const ClassSource&)>& each,
                 const SourceMessage& message, Contents contents, const ClassChoice& choice)
{
    std::string reason;
    const auto archive = openArchiveFile(path, reason);
    if (!archive) {
        message(path, "cannot read it as an archive: " + reason, true);
        return;
    }
    // The file starts with no way down and 0 bytes held, as only archives read into memory count
    // towards the limit.
    listOpenArchive(OpenArchive{archive.get(), path, fs::path(path).filename().string(), {}, path, {}, 0}, each,
                    message, contents, choice);
}

namespace {
// Entry `name` of an open archive, or why there is none.
bool locate(const OpenArchive& open, const std::string& name, std::uint64_t& index, zip_stat_t& stat,
            std::string& reason)
{
    const zip_int64_t found = zipLibrary().name_locate(open.archive, name.c_str(), 0);
    if (found < 0) {
        reason = "no entry " + name + " in " + open.path;
        return false;
    }
    index = static_cast<std::uint64_t>(found);
    return statEntry(open.archive, index, stat, reason);
}
}  // namespace

void listEntryPath(const std::string& input, const std::function<void(const ClassSource&)>& each,
                   const SourceMessage& message, Contents contents, const ClassChoice& choice)
{
    // The archive file, then each entry in turn.
    const std::vector<std::string> parts = splitAt(input, "!/");
    std::string reason;
    const Archive file = openArchiveFile(parts.front(), reason);
    if (!file) {
        message(input, "cannot read " + parts.front() + " as an archive: " + reason, true);
        return;
    }
    OpenArchive open{file.get(), parts.front(), fs::path(parts.front()).filename().string(), {}, parts.front(), {}, 0};
    // Each archive on the way stays open, over its bytes, while those in it are read.
    std::vector<InnerArchive> inners;
    // At most one archive is added for each part after the first, so this room suffices and no
    // element has to move.
    inners.reserve(parts.size());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // An input that ends in "!/" names the archive before it, which is then listed whole
        // below.
        if (part.empty() && i + 1 == parts.size())
            break;
        std::uint64_t index = 0;
        zip_stat_t stat;
        if (!locate(open, part, index, stat, reason)) {
            message(input, reason, true);
            return;
        }
        // Only the last part may be a class; one in the middle falls through to the error below. A
        // class named outright is listed without asking `choice`.
        if (i + 1 == parts.size() && part.ends_with(".class")) {
            std::vector<std::uint8_t> bytes;
            listEntry(open, index, stat, each, message, contents, bytes);
            return;
        }
        if (!namesAnArchive(part)) {
            message(input, open.path + "!/" + part + " is neither a class nor an archive", true);
            return;
        }
        InnerArchive& inner = inners.emplace_back();
        if (!openInner(open, index, stat, inner, reason)) {
            message(open.path + "!/" + part, reason, true);
            return;
        }
        open = innerOf(open, inner, index, part);
        // Choices are matched from the last archive named: for "app.war!/lib/a.jar" a class is
        // "p/A.class", without "lib/a.jar!/" before it. The way down and the bytes held stay as
        // they are.
        open.belowInput.clear();
    }
    listOpenArchive(open, each, message, contents, choice);
}

zip_t* NestedArchives::open(zip_t* outer, const std::vector<std::uint64_t>& within, std::string& reason)
{
    // Levels shared with the last call stay open. With 3, 7 held and 3, 9 wanted, 7 is closed and
    // 9 is opened in 3. Only indexes are compared, so every call must pass the same `outer`;
    // EntryReader ensures this by starting a new Open for each file.
    std::size_t kept = 0;
    while (kept < held_.size() && kept < within.size() && held_[kept].index == within[kept])
        ++kept;
    held_.resize(kept);
    std::uint64_t heldBytes = 0;
    for (const Held& each : held_)
        heldBytes += each.bytes.size();
    for (std::size_t level = kept; level < within.size(); ++level) {
        zip_t* holder = level == 0 ? outer : held_.back().archive.get();
        zip_stat_t stat;
        Held next{within[level], {}, nullptr};
        // On failure the levels opened so far stay held. They still match the start of `within`,
        // so a later call can use them.
        if (!statEntry(holder, next.index, stat, reason) ||
            !openHeld(holder, next.index, stat, level, heldBytes, next.bytes, next.archive, reason))
            return nullptr;
        heldBytes += next.bytes.size();
        // Moving the vector hands over its storage, so the archive opened over those bytes stays
        // valid.
        held_.push_back(std::move(next));
    }
    // With an empty `within` nothing is held and the entry lies in `outer` itself.
    return held_.empty() ? outer : held_.back().archive.get();
}

struct EntryReader::Open {
    std::string path;
    Archive archive;
    NestedArchives nested;
    std::unique_ptr<RuntimeImage> image;   // instead of the archive
};

EntryReader::EntryReader() = default;
// Defaulted here, where Open is complete, so that open_ can destroy what it holds.
EntryReader::~EntryReader() = default;

bool EntryReader::read(const std::string& archive, const std::vector<std::uint64_t>& within, std::uint64_t index,
                       std::vector<std::uint8_t>& bytes, std::string& reason)
{
    // Reopened when the path changes, or when the last read took the same path as a runtime image.
    if (!open_ || open_->path != archive || open_->image) {
        // The old file is closed first, so a failed open leaves nothing kept and the next call
        // tries again.
        open_.reset();
        auto opened = openArchiveFile(archive, reason);
        if (!opened) {
            reason = "cannot read it as an archive: " + reason;
            return false;
        }
        open_ = std::make_unique<Open>(Open{archive, std::move(opened), {}, nullptr});
    }
    // A null holder ends the chain below, with the reason already set by open().
    zip_t* holder = open_->nested.open(open_->archive.get(), within, reason);
    zip_stat_t stat;
    return holder && statEntry(holder, index, stat, reason) && readEntry(holder, index, stat, bytes, reason);
}

bool EntryReader::readFromImage(const std::string& image, std::uint64_t index, std::vector<std::uint8_t>& bytes,
                                std::string& reason)
{
    if (!open_ || open_->path != image || !open_->image) {
        open_.reset();
        auto opened = RuntimeImage::open(image, reason);
        if (!opened) {
            reason = "cannot read it as a runtime image: " + reason;
            return false;
        }
        open_ = std::make_unique<Open>(Open{image, nullptr, {}, std::move(opened)});
    }
    // The cast below keeps 32 bits: without this check, index 4294967301 would read location 5.
    if (index > UINT32_MAX) {
        reason = "no class at location " + std::to_string(index) + " of the runtime image";
        return false;
    }
    return open_->image->read(static_cast<std::uint32_t>(index), bytes, reason, largestEntry);
}
