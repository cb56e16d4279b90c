#include "run/OutputFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "run/Messages.h"
#include "run/TemporaryFiles.h"

namespace fs = std::filesystem;

namespace listing {

OpenFolder::~OpenFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

namespace {
constexpr const char* temporaryMark = ".tumbex-";
constexpr std::size_t randomLetters = 6;

bool statAt(int folder, const std::string& name, struct stat& status)
{
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The parts of a path below the output folder: its folders, then its name.
std::vector<std::string> partsOf(const std::string& inside)
{
    std::vector<std::string> parts;
    for (const fs::path& part : fs::path(inside))
        if (!part.empty() && part != "." && part != "/")
            parts.push_back(part.string());
    return parts;
}

// How entering the folders below the output folder ended.
struct Entered {
    OpenFolder folder;    // the last folder, open; closed when it was not reached
    std::string reason;   // why not, when not
    bool refused = false; // a folder on the way is a link
};

// The folder `inside` below `root` in one step, when every folder on the
// way is there and none is a link (openat2 with RESOLVE_NO_SYMLINKS and
// RESOLVE_BENEATH, Linux 5.6 on); closed otherwise, and the caller walks.
OpenFolder enterAtOnce(int root, const std::vector<std::string>& parts)
{
#ifdef SYS_openat2
    std::string inside;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        inside += (i == 0 ? "" : "/") + parts[i];
    if (inside.empty())
        return OpenFolder();
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    return OpenFolder(static_cast<int>(::syscall(SYS_openat2, root, inside.c_str(), &how, sizeof how)));
#else
    static_cast<void>(root);
    static_cast<void>(parts);
    return OpenFolder();
#endif
}

// Enters the output folder as named and then, one at a time and never
// through a link, each of `parts` but the last; with `make`, the missing
// ones are made on the way.
Entered enterFolders(const std::string& root, const std::vector<std::string>& parts, bool make,
                     const OutputWords& words)
{
    Entered entered;
    std::error_code error;
    entered.folder = OpenFolder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entered.folder.open() && errno == ENOENT && make) {
        fs::create_directories(root, error);
        entered.folder = OpenFolder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!entered.folder.open()) {
        entered.reason = std::string("cannot make the folder: ") + (error ? error.message() : std::strerror(errno));
        return entered;
    }
    // Most listings go to folders already made: one step finds them.
    if (OpenFolder found = enterAtOnce(entered.folder.fd(), parts); found.open()) {
        entered.folder = std::move(found);
        return entered;
    }
    fs::path reached(root);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        reached /= part;
        const int at = entered.folder.fd();
        constexpr int entering = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        OpenFolder next(::openat(at, part.c_str(), entering));
        if (!next.open() && errno == ENOENT && make) {
            if (::mkdirat(at, part.c_str(), 0777) != 0 && errno != EEXIST) {
                entered.reason = std::string("cannot make the folder: ") + std::strerror(errno);
                entered.folder = OpenFolder();
                return entered;
            }
            next = OpenFolder(::openat(at, part.c_str(), entering));
        }
        if (!next.open()) {
            const int failure = errno;
            struct stat status;
            entered.refused = statAt(at, part, status) && S_ISLNK(status.st_mode);
            entered.reason = entered.refused
                                 ? "its folder " + reached.string() + " is a link; " + std::string(words.refused)
                                 : std::string("cannot make the folder: ") + std::strerror(failure);
            entered.folder = OpenFolder();
            return entered;
        }
        entered.folder = std::move(next);
    }
    return entered;
}

// Why the name `name` in `folder` cannot take a listing: a link there would
// be followed by whoever reads the listing, and a folder cannot be replaced.
// What is there is left in `status`, its type 0 when nothing is.
std::string refusalAtName(int folder, const std::string& name, const std::string& shown, struct stat& status,
                          const OutputWords& words)
{
    const std::string its = "its " + std::string(words.output) + " " + shown;
    if (!statAt(folder, name, status)) {
        status.st_mode = 0;
        return {};
    }
    if (S_ISLNK(status.st_mode))
        return its + " is a link; " + std::string(words.refused);
    if (S_ISDIR(status.st_mode))
        return its + " is a folder; " + std::string(words.refused);
    return {};
}

// ".NAME.tumbex-" and six letters: drawn at random once per process and
// then counted on, since the name is made with O_EXCL and another is tried
// when it is taken; the randomness only keeps the names hard to guess.
std::string temporaryName(const std::string& name)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t letterCount = sizeof letters - 1;
    static std::uint64_t next = [] {
        std::uint64_t drawn = 0;
        if (::getrandom(&drawn, sizeof drawn, 0) != static_cast<ssize_t>(sizeof drawn))
            drawn = static_cast<std::uint64_t>(std::rand()) << 32 ^ static_cast<std::uint64_t>(::getpid());
        return drawn;
    }();
    std::uint64_t value = next++ ^ static_cast<std::uint64_t>(::getpid()) << 40;
    std::string temporary = "." + name + temporaryMark;
    for (std::size_t i = 0; i < randomLetters; ++i, value /= letterCount)
        temporary += letters[value % letterCount];
    return temporary;
}

// A new file of a fresh name beside `name` in `folder`, as mkstemp makes
// one, but in a folder held open; -1 with errno when none can be made.
int makeTemporary(int folder, const std::string& name, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(name);
        const int made =
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    return -1;
}

bool isTemporaryOf(const std::string& entry, const std::string& name)
{
    const std::string start = "." + name + temporaryMark;
    return entry.size() == start.size() + randomLetters && entry.starts_with(start);
}
}  // namespace

OutputFile::OutputFile(Console& console, const std::string& path) : console_(console), shown_(path)
{
    const fs::path named(path);
    const std::string name = named.filename().string();
    struct stat status;
    const bool exists = ::stat(path.c_str(), &status) == 0;
    struct stat standardOutput;
    const bool isStandardOutput = exists && ::fstat(STDOUT_FILENO, &standardOutput) == 0 &&
                                  standardOutput.st_dev == status.st_dev && standardOutput.st_ino == status.st_ino;
    if ((exists && !S_ISREG(status.st_mode)) || isStandardOutput || name.empty() || name == "." || name == "..") {
        openAsItIs(path.c_str());
        return;
    }
    const std::string parent = named.has_parent_path() ? named.parent_path().string() : std::string(".");
    OpenFolder folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.open()) {
        message(console_, shown_, std::string("cannot open for writing: ") + std::strerror(errno));
        return;
    }
    // A file there that may not be written is not replaced either.
    struct stat there;
    if (!statAt(folder.fd(), name, there))
        there.st_mode = 0;
    if (S_ISREG(there.st_mode) && ::faccessat(folder.fd(), name.c_str(), W_OK, AT_EACCESS) != 0) {
        message(console_, shown_, std::string("cannot open for writing: ") + std::strerror(errno));
        return;
    }
    makeIn(std::move(folder), name, there);
}

OutputFile::OutputFile(Console& console, const std::string& folder, const std::string& inside,
                       const std::string& shown, const std::string& about, const OutputWords& words)
    : console_(console), shown_(shown)
{
    const std::vector<std::string> parts = partsOf(inside);
    if (parts.empty()) {
        message(console_, shown_, "cannot open for writing: " + std::string(std::strerror(EISDIR)));
        return;
    }
    Entered entered = enterFolders(folder, parts, true, words);
    if (!entered.folder.open()) {
        message(console_, entered.refused ? about : shown_, entered.reason);
        return;
    }
    struct stat there;
    if (const std::string refusal = refusalAtName(entered.folder.fd(), parts.back(), shown_, there, words);
        !refusal.empty()) {
        message(console_, about, refusal);
        return;
    }
    makeIn(std::move(entered.folder), parts.back(), there);
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::openAsItIs(const char* path)
{
    std::FILE* file = std::fopen(path, "w");
    if (!file) {
        message(console_, shown_, std::string("cannot open for writing: ") + std::strerror(errno));
        return;
    }
    stream_.emplace(file, true);
}

void OutputFile::makeIn(OpenFolder folder, std::string name, const struct stat& old)
{
    int made = -1;
    int error = 0;
    {
        const TemporaryFiles::SignalsHeld held;
        made = makeTemporary(folder.fd(), name, temporary_);
        error = errno;
        if (made >= 0)
            kept_ = TemporaryFiles::keep(folder.fd(), temporary_.c_str());
    }
    if (made < 0) {
        temporary_.clear();
        message(console_, shown_, std::string("cannot open for writing: ") + std::strerror(error));
        return;
    }
    // A file replaced keeps its permissions, as one written over would.
    if (S_ISREG(old.st_mode))
        ::fchmod(made, old.st_mode & 0777);
    std::FILE* file = ::fdopen(made, "w");
    if (!file) {
        message(console_, shown_, std::string("cannot open for writing: ") + std::strerror(errno));
        ::close(made);
        ::unlinkat(folder.fd(), temporary_.c_str(), 0);
        temporary_.clear();
        TemporaryFiles::forget(kept_);
        kept_ = -1;
        return;
    }
    folder_ = std::move(folder);
    name_ = std::move(name);
    stream_.emplace(file, true);
    stream_->reserveAhead();
}

void OutputFile::finish()
{
    if (!stream_)
        return;
    bool written = stream_->close();
    int error = stream_->error();
    stream_.reset();
    if (written && !temporary_.empty()) {
        written = ::renameat(folder_.fd(), temporary_.c_str(), folder_.fd(), name_.c_str()) == 0;
        if (!written) {
            error = errno;
        } else {
            temporary_.clear();
            TemporaryFiles::forget(kept_);
            kept_ = -1;
        }
    }
    if (!written) {
        discard();
        throw OutputFailed{shown_, error};
    }
}

void OutputFile::discard()
{
    stream_.reset();
    if (!temporary_.empty())
        ::unlinkat(folder_.fd(), temporary_.c_str(), 0);
    temporary_.clear();
    TemporaryFiles::forget(kept_);
    kept_ = -1;
}

std::string outputRefusal(const std::string& folder, const std::string& inside, struct stat& found,
                          const OutputWords& words)
{
    found = {};
    const std::vector<std::string> parts = partsOf(inside);
    const std::string shown = (fs::path(folder) / inside).string();
    // Nothing at the output's path, links followed: nothing to replace
    // there, and a link on the way is refused when the output is written.
    struct stat status;
    if (parts.empty() || (::stat(shown.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)))
        return {};
    const Entered entered = enterFolders(folder, parts, false, words);
    // A folder that cannot be entered yet is told when the output is written.
    if (!entered.folder.open())
        return entered.refused ? entered.reason : std::string();
    if (std::string refusal = refusalAtName(entered.folder.fd(), parts.back(), shown, status, words);
        !refusal.empty())
        return refusal;
    found = status;
    return {};
}

void removeTemporaries(const std::string& folder, const std::string& inside)
{
    const std::vector<std::string> parts = partsOf(inside);
    if (parts.empty())
        return;
    Entered entered = enterFolders(folder, parts, false, {});
    if (!entered.folder.open())
        return;
    // The listing of one worker's one class in the folder: its temporary
    // files are the ones that carry its name.
    const int copy = ::dup(entered.folder.fd());
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return;
    }
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(listing))
        if (isTemporaryOf(entry->d_name, parts.back()))
            left.push_back(entry->d_name);
    ::closedir(listing);
    for (const std::string& name : left)
        ::unlinkat(entered.folder.fd(), name.c_str(), 0);
}

}  // namespace listing
