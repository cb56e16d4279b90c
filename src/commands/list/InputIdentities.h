#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

class Console;
struct ListRequest;

namespace listing {

// The files a run reads, known by device and inode, so that no output is
// ever one of them under another name: each FILE, each class file below a
// folder input, and the regular file behind standard input.
class InputIdentities {
public:
    InputIdentities() = default;
    explicit InputIdentities(const ListRequest& request);

    // The input that the file at `path` (links followed) is; null when none.
    const std::string* inputAt(const char* path) const;
    // The input that the file open on `fd` is; null when none.
    const std::string* inputOpenOn(int fd) const;
    // The input with this identity; null when none.
    const std::string* input(dev_t device, ino_t inode) const;

private:
    void add(const std::string& name, const char* path) const;
    void addFolders() const;

    // The first name each was given; the class files below the folders are
    // found at the first question, as most runs ask none.
    mutable std::map<std::pair<dev_t, ino_t>, std::string> names_;
    std::vector<std::string> folders_;   // in the order of the inputs
    mutable bool foldersAdded_ = false;
};

// The outputs may be none of the inputs, nor one another: the listing file,
// the class written back, and standard output when it is a regular file.
// Each is refused with a message before anything is written; false then.
bool outputsAreFree(Console& console, const ListRequest& request, const InputIdentities& inputs);

}  // namespace listing
