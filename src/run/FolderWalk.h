#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The ".class" files below a folder, found one at a time in sorted path
// order, so that the first can be worked on while the walk goes on. Each
// folder is read once and its names sorted on their own, a folder's name
// with a slash after it: that orders the paths as sorting them whole would.
// Folders are entered without recursion and links to folders are not
// followed; a link to a file is, as opening it would.
class FolderWalk {
public:
    // A ".class" name found, and whether it names a regular file (or one
    // that cannot be told, which opening will tell).
    struct Found {
        std::string path;
        bool regular = true;
    };
    // A folder that could not be read, and the errno of the reading.
    struct Unread {
        std::string folder;
        int error = 0;
    };

    explicit FolderWalk(const std::string& folder);

    // The next class below the folder, into `found` (whose room is kept);
    // false once there is none.
    bool next(Found& found);
    // The folders that could not be read, once next() has returned false,
    // in the order in which a walk that reads a folder's last subfolder
    // first would meet them.
    std::vector<Unread> unread() const;

private:
    struct Entry {
        std::string name;   // a folder's with a slash at its end
        bool folder = false;
        bool regular = true;
        std::uint32_t order = 0;   // a folder's place among its folder's subfolders, as read
    };
    struct Level {
        std::string folder;           // with a slash at its end
        std::vector<Entry> entries;   // sorted
        std::size_t at = 0;
        std::vector<std::uint32_t> rank;   // the orders of the folders down to it
    };
    struct UnreadAt {
        Unread unread;
        std::vector<std::uint32_t> rank;
    };

    void enter(std::string folder, std::string shown, std::vector<std::uint32_t> rank);

    std::vector<Level> levels_;
    std::vector<UnreadAt> unread_;
};
