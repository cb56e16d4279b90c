#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "io/OutputStream.h"

class Console;

// The files tumbex-list writes: made afresh, never written into. A file is
// written under a temporary name beside its own (".NAME.tumbex-XXXXXX") and
// renamed onto its name once complete, so that a link or a hard link found
// at the name is replaced, never followed, and a write that fails leaves
// nothing behind: the temporary file is removed.
namespace listing {

// A file descriptor, closed at the end.
class OpenFolder {
public:
    OpenFolder() = default;
    explicit OpenFolder(int fd) : fd_(fd) {}
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// How an output below an output folder is named in the messages that
// refuse it: tumbex-list's listings, or another command's files.
struct OutputWords {
    std::string_view output = "listing";
    std::string_view refused = "not listed";
};

// One output of the run, open for writing from construction: opened() is
// false when it could not be, and then its message has been told on
// `console`.
class OutputFile {
public:
    // The output `path` as the command line names it (-o, -w); its folders
    // are the user's and are followed. What is at `path` and is not a
    // regular file (a device, a FIFO), or is standard output itself, is
    // written as it is: those are streams, not files this run makes.
    OutputFile(Console& console, const std::string& path);
    // The listing at `inside` below the output folder `folder`: the folder
    // itself is made as named, every folder below it is made or entered
    // without following links, and a link at any of them is refused, told
    // about `about`, the class listed; `shown` names the listing in messages.
    OutputFile(Console& console, const std::string& folder, const std::string& inside, const std::string& shown,
               const std::string& about, const OutputWords& words = {});
    ~OutputFile();   // an output never finished is taken away
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool opened() const { return stream_.has_value(); }
    OutputStream& stream() { return *stream_; }
    // Ends the output, placing it at its name; throws OutputFailed, with
    // the output taken away, when a write or the placing failed.
    void finish();
    // Ends the output without placing it.
    void discard();

private:
    // `old`: what is at the name now (its type 0 when nothing is).
    void makeIn(OpenFolder folder, std::string name, const struct stat& old);
    void openAsItIs(const char* path);

    Console& console_;
    std::string shown_;       // its name in messages
    OpenFolder folder_;       // the folder it is made in
    std::string name_;        // its name there
    std::string temporary_;   // the name it is written under; empty: none
    int kept_ = -1;           // its place among the TemporaryFiles
    std::optional<OutputStream> stream_;
};

// Why the output at `inside` below `folder` must not be written, found
// before anything is: a folder on its way or its own name is a link, or its
// name is a folder. Empty when none of these; then `found` holds what is at
// the name (its type 0 when nothing is), for the caller's own tests.
std::string outputRefusal(const std::string& folder, const std::string& inside, struct stat& found,
                          const OutputWords& words = {});

// Takes away what a worker that died left of the listing at `inside`
// below `folder`: its temporary files.
void removeTemporaries(const std::string& folder, const std::string& inside);

}  // namespace listing
