#include "run/FolderWalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

namespace {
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

// A walk that takes a folder's subfolders from the last read meets `a`
// before `b`: it is above `b`, or on a subfolder read after `b`'s.
bool metBefore(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    const auto [atA, atB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (atA == a.end() || atB == b.end())
        return atA == a.end() && atB != b.end();
    return *atA > *atB;
}
}  // namespace

FolderWalk::FolderWalk(const std::string& folder)
{
    enter(folder, folder, {});
}

// Reads one folder into a level of its own, its names sorted: they share
// the folder's path, so that sorting them orders the paths. The type the
// folder gives for each entry spares a stat of its own but for links and
// entries of unknown type, which alone need the entry's path.
void FolderWalk::enter(std::string folder, std::string shown, std::vector<std::uint32_t> rank)
{
    Level level;
    level.rank = std::move(rank);
    level.folder = std::move(folder);
    DIR* listing = ::opendir(level.folder.c_str());
    int error = listing ? 0 : errno;
    if (!level.folder.ends_with('/'))
        level.folder += '/';
    std::uint32_t folders = 0;
    if (listing) {
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(listing);
            if (!entry) {
                error = errno;
                break;
            }
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const auto path = [&] { return level.folder + entry->d_name; };
            const unsigned char type = entry->d_type == DT_UNKNOWN ? entryType(path(), DT_UNKNOWN) : entry->d_type;
            if (type == DT_DIR) {
                std::string folderName;
                folderName.reserve(name.size() + 1);
                folderName.append(name).push_back('/');
                level.entries.push_back(Entry{std::move(folderName), true, true, folders++});
                continue;
            }
            if (!isClassName(name))
                continue;
            const std::optional<bool> regular =
                type == DT_REG ? true : type == DT_LNK || type == DT_UNKNOWN ? regularAtTheEnd(path()) : false;
            if (regular)
                level.entries.push_back(Entry{std::string(name), false, *regular, 0});
        }
        ::closedir(listing);
    }
    if (error != 0)
        unread_.push_back(UnreadAt{Unread{std::move(shown), error}, level.rank});
    std::sort(level.entries.begin(), level.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    levels_.push_back(std::move(level));
}

bool FolderWalk::next(Found& found)
{
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.at == level.entries.size()) {
            levels_.pop_back();
            continue;
        }
        const Entry& entry = level.entries[level.at++];
        if (!entry.folder) {
            found.path.assign(level.folder).append(entry.name);
            found.regular = entry.regular;
            return true;
        }
        std::vector<std::uint32_t> rank = level.rank;
        rank.push_back(entry.order);
        std::string folder = level.folder + entry.name;
        std::string shown = folder.substr(0, folder.size() - 1);
        // `level` is not to be used once another level is pushed.
        enter(std::move(folder), std::move(shown), std::move(rank));
    }
    return false;
}

std::vector<FolderWalk::Unread> FolderWalk::unread() const
{
    std::vector<UnreadAt> sorted = unread_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const UnreadAt& a, const UnreadAt& b) { return metBefore(a.rank, b.rank); });
    std::vector<Unread> told;
    for (UnreadAt& each : sorted)
        told.push_back(std::move(each.unread));
    return told;
}
