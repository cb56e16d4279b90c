#include "io/FileIdentity.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {
// The absolute path that opening `name` reaches: links followed, a last
// link whose target does not exist yet too. Empty when it cannot be told.
std::filesystem::path openedPath(const char* name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(name, error);
    for (int hop = 0; !error && hop < 40; ++hop) {
        std::error_code missing;   // a path that does not exist is no link
        if (!fs::is_symlink(fs::symlink_status(path, missing)))
            break;
        fs::path target = fs::read_symlink(path, error);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    if (!error)
        path = fs::weakly_canonical(path, error);
    return error ? fs::path() : path;
}
}  // namespace

bool sameFile(const char* first, const char* second)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(first, error) && fs::exists(second, error))
        return fs::equivalent(first, second, error) && !error;
    const fs::path path = openedPath(first);
    return !path.empty() && path == openedPath(second);
}

bool isRegularFile(const char* name)
{
    struct stat status;
    return ::stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::uint64_t> regularFileSize(const char* name)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error))
        return std::nullopt;
    std::uint64_t size = std::filesystem::file_size(name, error);
    if (error)
        return std::nullopt;
    return size;
}

std::optional<std::uint64_t> regularFileSize(std::FILE* file)
{
    struct stat status;
    if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

bool standardOutputIs(const char* name)
{
    // The name of standard output as the system shows it, whatever it was
    // opened as (a redirection, "1<>", ">>").
    constexpr const char* standardOutput = "/dev/stdout";
    std::error_code error;
    return std::filesystem::is_regular_file(standardOutput, error) && !error && sameFile(name, standardOutput);
}
