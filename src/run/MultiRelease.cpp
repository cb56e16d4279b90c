/*
 * Decides which entry of a multi-release jar stands for a class at a given release. The manifest
 * must first declare the jar multi-release; versionedPath() then splits the names below the
 * versions folder into number and plain path. ReleaseEntries settles the choice for all class
 * entries at once, so that takes() is a lookup, while entryForRelease() searches for a single
 * path.
 */
#include "run/MultiRelease.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "run/Archives.h"

namespace {
constexpr std::string_view versionsFolder = "META-INF/versions/";
constexpr unsigned firstVersioned = 9;
// A manifest is a few lines; one larger than this is no jar's.
constexpr std::uint64_t largestManifest = std::uint64_t{1} << 20;

bool sameLetters(std::string_view a, std::string_view b)
{
    // Setting bit 0x20 folds the case of ASCII letters: 'M' (0x4D) becomes 'm' (0x6D).
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

// The main section's attribute `name` said to be "true": its lines up to the
// first empty one, a line that starts with a space going on with the one before.
bool saysTrue(std::string_view manifest, std::string_view name)
{
    std::vector<std::string> lines;
    while (!manifest.empty()) {
        const std::size_t end = manifest.find_first_of("\r\n");
        const std::string_view line = manifest.substr(0, end);
        if (line.empty())
            break;
        // A continued line loses its one leading space: "Multi-Rel" and " ease: true" join as
        // "Multi-Release: true".
        if (line.front() == ' ' && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        // A CR LF pair is one line end. Taken as two, it would leave an empty line that ends the
        // section after its first line.
        const std::size_t next = manifest.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        manifest.remove_prefix(next);
    }
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || !sameLetters(std::string_view(line).substr(0, colon), name))
            continue;
        std::string_view value = std::string_view(line).substr(colon + 2);
        while (!value.empty() && value.back() == ' ')
            value.remove_suffix(1);
        // The first attribute of that name decides, whatever a later one says.
        return sameLetters(value, "true");
    }
    return false;
}
}  // namespace

std::optional<VersionedPath> versionedPath(std::string_view name)
{
    if (!name.starts_with(versionsFolder))
        return std::nullopt;
    name.remove_prefix(versionsFolder.size());
    const std::size_t slash = name.find('/');
    // At most nine digits, so the number fits an unsigned.
    if (slash == 0 || slash == std::string_view::npos || slash > 9)
        return std::nullopt;
    unsigned version = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + slash, version);
    // The number must fill the whole folder name: "11/a/B.class" gives 11 and "a/B.class", while
    // "11x/a/B.class" and "8/a/B.class" give nothing.
    if (error != std::errc() || end != name.data() + slash || version < firstVersioned)
        return std::nullopt;
    return VersionedPath{version, name.substr(slash + 1)};
}

bool isMultiRelease(zip_t* archive)
{
    const zip_int64_t index = zipLibrary().name_locate(archive, "META-INF/MANIFEST.MF", ZIP_FL_NOCASE);
    std::vector<std::uint8_t> bytes;
    std::string reason;
    // A manifest that is absent, unreadable or larger than the limit makes the jar a plain one,
    // without a message.
    if (index < 0 || !readArchiveEntry(archive, static_cast<std::uint64_t>(index), bytes, reason, largestManifest))
        return false;
    return saysTrue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "Multi-Release");
}

ReleaseEntries::ReleaseEntries(zip_t* archive, unsigned release)
{
    const bool versioned = isMultiRelease(archive);
    const zip_int64_t entries = zipLibrary().get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* entryName = zipLibrary().get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (!entryName)
            continue;
        const std::string_view name = entryName;
        if (!name.ends_with(".class"))
            continue;
        const std::optional<VersionedPath> below = versionedPath(name);
        // Left out are versioned classes of a jar not declared multi-release, those under a folder
        // that is no valid version, and those newer than the release.
        if (name.starts_with(versionsFolder) && (!versioned || !below || below->version > release))
            continue;
        // Unversioned entries count as version 0, so any versioned one that gets here replaces
        // them. For release 17, with a plain A.class and versions 11 and 21 of it, 11 is kept.
        const Chosen entry{below ? below->version : 0, static_cast<std::uint64_t>(i)};
        const auto [at, added] = chosen_.try_emplace(std::string(below ? below->path : name), entry);
        // Strictly greater, so of two entries with the same path and version the first stays.
        if (!added && entry.version > at->second.version)
            at->second = entry;
    }
}

bool ReleaseEntries::takes(std::uint64_t index, std::string_view name) const
{
    const std::optional<VersionedPath> below = versionedPath(name);
    if (name.starts_with(versionsFolder) && !below)
        return false;
    const auto found = chosen_.find(std::string(below ? below->path : name));
    // Comparing the index, not just the path, refuses the older versions of a class and repeated
    // entries of its name.
    return found != chosen_.end() && found->second.index == index;
}

std::int64_t entryForRelease(zip_t* archive, const std::string& path, std::optional<unsigned> release)
{
    if (release && *release >= firstVersioned && isMultiRelease(archive)) {
        // Goes from the newest allowed version down, so the first hit is the right one: release 11
        // tries 11, 10 and 9, then the plain path below. The manifest is not read for a release
        // under 9.
        for (unsigned version = *release; version >= firstVersioned; --version) {
            const std::string name = std::string(versionsFolder) + std::to_string(version) + "/" + path;
            if (const zip_int64_t index = zipLibrary().name_locate(archive, name.c_str(), 0); index >= 0)
                return index;
        }
    }
    return zipLibrary().name_locate(archive, path.c_str(), 0);
}
