#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "run/Archives.h"

// Archives opened from a file or from memory, after a prefix if they have
// one, and their entries read, never more than a limit.
namespace {
struct EntryClose {
    void operator()(zip_file_t* entry) const { zipLibrary().fclose(entry); }
};

std::string zipErrorText(int code)
{
    zip_error_t error;
    zipLibrary().error_init_with_code(&error, code);
    std::string text = zipLibrary().error_strerror(&error);
    zipLibrary().error_fini(&error);
    return text;
}

// A jar may follow a launcher script that its offsets do not count. Its
// central directory ends where the end record starts, and the end record
// tells the directory's size and its offset from the archive's start; what
// lies before that start is the prefix, skipped as unzip and java -jar skip
// it. Zero when there is none, or for a zip64 archive.
constexpr std::size_t endRecordLength = 22;
constexpr std::size_t tailLength = endRecordLength + 0xFFFF;   // the end record and the longest comment

std::uint32_t littleEndian(const std::uint8_t* at, int length)
{
    std::uint32_t value = 0;
    for (int i = length; i-- > 0;)
        value = value << 8 | at[i];
    return value;
}

// The end record in the last bytes of an archive: the last one whose comment
// reaches the end exactly, else the last one.
std::optional<std::size_t> endRecordIn(std::span<const std::uint8_t> tail)
{
    std::optional<std::size_t> last;
    for (std::size_t at = tail.size() < endRecordLength ? 0 : tail.size() - endRecordLength + 1; at-- > 0;) {
        if (std::memcmp(tail.data() + at, "PK\x05\x06", 4) != 0)
            continue;
        if (at + endRecordLength + littleEndian(tail.data() + at + 20, 2) == tail.size())
            return at;
        if (!last)
            last = at;
    }
    return last;
}

// The prefix before the archive whose last bytes are `tail`, which starts
// at `tailStart` in the whole.
std::uint64_t archivePrefix(std::span<const std::uint8_t> tail, std::uint64_t tailStart)
{
    const std::optional<std::size_t> at = endRecordIn(tail);
    if (!at)
        return 0;
    const std::uint64_t size = littleEndian(tail.data() + *at + 12, 4);
    const std::uint64_t offset = littleEndian(tail.data() + *at + 16, 4);
    const bool zip64 = size == 0xFFFFFFFF || offset == 0xFFFFFFFF ||
                       (*at >= 20 && std::memcmp(tail.data() + *at - 20, "PK\x06\x07", 4) == 0);
    const std::uint64_t end = tailStart + *at;
    return zip64 || end < size + offset ? 0 : end - size - offset;
}

// The prefix of the archive file at `path`; zero for anything but a regular
// file, which is never waited on.
std::uint64_t archivePrefix(const std::string& path)
{
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return 0;
    struct stat status;
    std::uint64_t prefix = 0;
    if (::fstat(opened, &status) == 0 && S_ISREG(status.st_mode)) {
        const auto fileSize = static_cast<std::uint64_t>(status.st_size);
        const std::uint64_t tailStart = fileSize - std::min<std::uint64_t>(fileSize, tailLength);
        std::vector<std::uint8_t> tail(fileSize - tailStart);
        const ssize_t got = ::pread(opened, tail.data(), tail.size(), static_cast<off_t>(tailStart));
        if (got == static_cast<ssize_t>(tail.size()))
            prefix = archivePrefix(tail, tailStart);
    }
    ::close(opened);
    return prefix;
}

// The archive in the file at `path` from byte `start` on; null with libzip's
// reason when it cannot be opened.
Archive openArchiveFrom(const std::string& path, std::uint64_t start, std::string& reason)
{
    zip_error_t error;
    zipLibrary().error_init(&error);
    zip_source_t* source = zipLibrary().source_file_create(path.c_str(), start, -1, &error);
    zip_t* archive = source ? zipLibrary().open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        zipLibrary().source_free(source);
        reason = zipErrorText(zipLibrary().error_code_zip(&error));
    }
    zipLibrary().error_fini(&error);
    return Archive(archive);
}

// The archive held in `bytes`; null with why in `reason` when it cannot be
// opened.
Archive openBytes(std::span<const std::uint8_t> bytes, std::string& reason)
{
    zip_error_t error;
    zipLibrary().error_init(&error);
    zip_source_t* source = zipLibrary().source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zipLibrary().open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // The archive owns its source once it is open, and only then.
        zipLibrary().source_free(source);
        reason = zipLibrary().error_strerror(&error);
    }
    zipLibrary().error_fini(&error);
    return Archive(archive);
}
}  // namespace

Archive openArchiveFile(const std::string& path, std::string& reason)
{
    const std::uint64_t prefix = archivePrefix(path);
    if (prefix > 0) {
        auto archive = openArchiveFrom(path, prefix, reason);
        if (archive)
            return archive;
    }
    return openArchiveFrom(path, 0, reason);
}

Archive openArchiveInMemory(std::span<const std::uint8_t> bytes, std::string& reason)
{
    const std::size_t tailStart = bytes.size() - std::min(bytes.size(), tailLength);
    const std::uint64_t prefix = archivePrefix(bytes.subspan(tailStart), tailStart);
    if (prefix > 0) {
        auto archive = openBytes(bytes.subspan(prefix), reason);
        if (archive)
            return archive;
    }
    return openBytes(bytes, reason);
}

bool readArchiveEntry(zip_t* archive, std::uint64_t index, std::vector<std::uint8_t>& bytes, std::string& reason,
                      std::uint64_t most)
{
    zip_stat_t stat;
    return statEntry(archive, index, stat, reason) &&
           readEntry(archive, index, stat, bytes, reason, EntryLimit{most, "the most read of it"});
}

bool readEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, std::vector<std::uint8_t>& bytes,
               std::string& reason, const EntryLimit& limit)
{
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limit.most) {
        reason = "its size of " + std::to_string(stat.size) + " bytes is more than " + limit.what + "; not read";
        return false;
    }
    std::unique_ptr<zip_file_t, EntryClose> entry(zipLibrary().fopen_index(archive, index, 0));
    if (!entry) {
        reason = std::string("cannot read it: ") + zipLibrary().strerror(archive);
        return false;
    }
    // Never more than it declares: an entry that inflates to more is refused
    // as soon as it does.
    const bool sizeKnown = stat.valid & ZIP_STAT_SIZE;
    const std::uint64_t most = sizeKnown ? stat.size : limit.most;
    const auto read = [&](std::uint8_t* room, std::size_t size) { return zipLibrary().fread(entry.get(), room, size); };
    switch (readWhole(read, bytes, most)) {
    case WholeRead::Done: break;
    case WholeRead::Failed: reason = std::string("cannot read it: ") + zipLibrary().file_strerror(entry.get()); return false;
    case WholeRead::TooLarge:
        reason = sizeKnown ? "it inflates to more than the " + std::to_string(stat.size) + " bytes it declares; not read"
                           : std::string("it inflates to more than ") + limit.what + "; not read";
        return false;
    }
    if (sizeKnown && bytes.size() != stat.size) {
        reason = "it inflates to " + std::to_string(bytes.size()) + " bytes, fewer than the " +
                 std::to_string(stat.size) + " it declares; not read";
        return false;
    }
    return true;
}

bool statEntry(zip_t* archive, std::uint64_t index, zip_stat_t& stat, std::string& reason)
{
    zipLibrary().stat_init(&stat);
    if (zipLibrary().stat_index(archive, index, 0, &stat) == 0)
        return true;
    reason = std::string("cannot read it: ") + zipLibrary().strerror(archive);
    return false;
}

