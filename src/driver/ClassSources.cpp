#include "driver/ClassSources.h"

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
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A zip archive by its name or its first four bytes.
bool isArchive(const std::string& input)
{
    if (endsWith(input, ".jar") || endsWith(input, ".zip"))
        return true;
    std::FILE* file = std::fopen(input.c_str(), "rb");
    if (!file)
        return false;
    unsigned char magic[4] = {};
    const bool zip = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "PK\x03\x04", 4) == 0;
    std::fclose(file);
    return zip;
}

void listClassFile(const std::string& path, const std::string& outputPath,
                   const std::function<void(const ClassSource&)>& each, const SourceMessage& message,
                   Contents contents)
{
    if (contents == Contents::Named) {
        each(ClassSource{path, nullptr, std::nullopt, {}, outputPath, path, std::nullopt});
        return;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        message(path, std::string("cannot open: ") + std::strerror(errno), true);
        return;
    }
    each(ClassSource{path, file, regularFileSize(path.c_str()), {}, outputPath, {}, std::nullopt});
    std::fclose(file);
}

// Every ".class" file below `folder`, walked without recursion and without
// following links to folders, in sorted path order.
std::vector<std::string> classFilesBelow(const std::string& folder, const SourceMessage& message)
{
    std::vector<fs::path> pending{fs::path(folder)};
    std::vector<std::string> classes;
    while (!pending.empty()) {
        const fs::path at = pending.back();
        pending.pop_back();
        std::error_code error;
        for (fs::directory_iterator it(at, error), end; !error && it != end; it.increment(error)) {
            std::error_code kindError;
            if (it->is_directory(kindError) && !it->is_symlink(kindError))
                pending.push_back(it->path());
            else if (it->path().extension() == ".class" && !it->is_directory(kindError))
                classes.push_back(it->path().string());
        }
        if (error && message)
            message(at.string(), "cannot read the folder: " + error.message(), true);
    }
    std::sort(classes.begin(), classes.end());
    return classes;
}

void listFolder(const std::string& folder, const std::function<void(const ClassSource&)>& each,
                const SourceMessage& message, Contents contents)
{
    const std::vector<std::string> classes = classFilesBelow(folder, message);
    if (classes.empty())
        message(folder, "no class files in it", false);
    for (const std::string& path : classes)
        listClassFile(path, fs::path(path).lexically_relative(folder).generic_string(), each, message, contents);
}

// An entry's name as a path below the archive's folder, its "." and empty
// parts left out; empty when it is absolute or climbs with "..".
std::string safeEntryPath(const std::string& entry)
{
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string::npos)
        return {};
    std::string path;
    for (const auto& part : fs::path(entry)) {
        const std::string text = part.string();
        if (text == "..")
            return {};
        if (text.empty() || text == "." || text == "/")
            continue;
        path += path.empty() ? text : "/" + text;
    }
    return path;
}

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
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The bytes of entry `index`, at most largestEntry of them; false with the
// reason when they cannot be read.
bool readEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, std::vector<std::uint8_t>& bytes,
               std::string& reason)
{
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
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_NAME) &&
            endsWith(stat.name, ".class"))
            each(static_cast<zip_uint64_t>(i), stat);
    }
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
    std::vector<std::uint8_t> bytes;
    bool anyClass = false;
    forEachClassEntry(archive.get(), [&](zip_uint64_t index, const zip_stat_t& stat) {
        anyClass = true;
        const std::string entryName = stat.name;
        const std::string name = path + "!/" + entryName;
        const std::string inside = safeEntryPath(entryName);
        ClassSource source{name, nullptr, std::nullopt, {},
                           inside.empty() ? std::string() : fs::path(path).filename().string() + "/" + inside,
                           {}, std::nullopt};
        if (contents == Contents::Named) {
            source.path = path;
            source.entry = index;
            each(source);
            return;
        }
        std::string reason;
        if (!readEntry(archive.get(), index, stat, bytes, reason)) {
            message(name, reason, true);
            return;
        }
        source.bytes = bytes;
        each(source);
    });
    if (!anyClass)
        message(path, "no class files in it", false);
}
}  // namespace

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
    if (fs::is_directory(input, error))
        return classFilesBelow(input, {}).size();
    if (!isArchive(input))
        return 1;
    int code = 0;
    std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(input.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    std::uint64_t count = 0;
    if (archive)
        forEachClassEntry(archive.get(), [&](zip_uint64_t, const zip_stat_t&) { ++count; });
    return count;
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
        listClassFile(input, fs::path(input).filename().string(), each, message, contents);
}

struct EntryReader::Open {
    std::string path;
    std::unique_ptr<zip_t, ArchiveClose> archive;
};

EntryReader::EntryReader() = default;
EntryReader::~EntryReader() = default;

bool EntryReader::read(const std::string& archive, std::uint64_t index, std::vector<std::uint8_t>& bytes,
                       std::string& reason)
{
    if (!open_ || open_->path != archive) {
        int code = 0;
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
    if (zip_stat_index(open_->archive.get(), index, 0, &stat) != 0) {
        reason = std::string("cannot read it: ") + zip_strerror(open_->archive.get());
        return false;
    }
    return readEntry(open_->archive.get(), index, stat, bytes, reason);
}
