/*
 * Records the device and inode of the input files, so that an output can be recognised as an input
 * even through a link or another path. The constructor records the named inputs and sets folders
 * aside; the first lookup by identity walks those folders and adds their classes. Before a listing
 * or merge starts, `outputsAreFree` compares the outputs with the inputs by name, then by
 * identity.
 */
#include "commands/list/InputIdentities.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "commands/list/ClassWork.h"
#include "commands/list/ListCommand.h"
#include "io/FileIdentity.h"
#include "run/ClassSources.h"

namespace listing {

namespace {
bool standardOutputIsAFile()
{
    struct stat status;
    return ::fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode);
}

// Only a run that writes a file can write onto an input.
bool writesAFile(const ListRequest& request)
{
    return !request.output.empty() || !request.writeBack.empty() || !request.outputDir.empty() ||
           standardOutputIsAFile();
}
}  // namespace

InputIdentities::InputIdentities(const ListRequest& request)
{
    // With nothing recorded here, `names_` and `folders_` stay empty and every lookup gives null.
    if (!writesAFile(request))
        return;
    for (const std::string& file : request.files) {
        struct stat status;
        // A pipe or terminal on standard input is skipped: only a regular file there could also be
        // an output.
        if (file == "-") {
            if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode))
                names_.emplace(std::pair(status.st_dev, status.st_ino), "standard input");
            continue;
        }
        add(file, fileOfInput(file).c_str());
        // With the error code, a path that cannot be examined counts as no folder instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_directory(file, error))
            folders_.push_back(file);
    }
}

void InputIdentities::addFolders() const
{
    if (foldersAdded_)
        return;
    // Set before the walk, so that later lookups never repeat it, even when it finds nothing.
    foldersAdded_ = true;
    // The class files the run will open, found as the run finds them.
    for (const std::string& folder : folders_)
        forEachClass(
            folder, [&](const ClassSource& source) { add(source.path, source.path.c_str()); },
            [](const std::string&, const std::string&, bool) {}, Contents::Named);
}

void InputIdentities::add(const std::string& name, const char* path) const
{
    struct stat status;
    // `emplace` keeps an existing entry: if a.class and b.class are hard links given in that
    // order, messages name a.class.
    if (::stat(path, &status) == 0)
        names_.emplace(std::pair(status.st_dev, status.st_ino), name);
}

const std::string* InputIdentities::input(dev_t device, ino_t inode) const
{
    addFolders();
    const auto found = names_.find(std::pair(device, inode));
    // The pointer is into the map, whose entries stay put as others are added; it lasts as long as
    // this object.
    return found == names_.end() ? nullptr : &found->second;
}

const std::string* InputIdentities::inputAt(const char* path) const
{
    struct stat status;
    // A path that does not exist yet gives null without causing the folder walk.
    return ::stat(path, &status) == 0 ? input(status.st_dev, status.st_ino) : nullptr;
}

const std::string* InputIdentities::inputOpenOn(int fd) const
{
    struct stat status;
    return ::fstat(fd, &status) == 0 ? input(status.st_dev, status.st_ino) : nullptr;
}

bool outputsAreFree(Console& console, const ListRequest& request, const InputIdentities& inputs)
{
    const auto taken = [&](const std::string& output, const char* what) {
        const std::string* input = nullptr;
        // By name first: an output not made yet may still lead to an input.
        for (const std::string& file : request.files) {
            if (file != "-" && sameFile(file.c_str(), output.c_str())) {
                input = &file;
                break;
            }
        }
        if (!input)
            input = inputs.inputAt(output.c_str());
        if (input)
            message(console, output, std::string("refusing to write the ") + what + " over the input " + *input);
        return input != nullptr;
    };
    if (!request.output.empty() && taken(request.output, "listing"))
        return false;
    if (!request.writeBack.empty() && taken(request.writeBack, "written-back class"))
        return false;
    if (!request.output.empty() && !request.writeBack.empty() &&
        sameFile(request.output.c_str(), request.writeBack.c_str())) {
        message(console, request.output, "the listing and the written-back class would be one file");
        return false;
    }
    // Standard output is examined only when no listing file is named.
    if (!request.output.empty())
        return true;
    const std::string* input = nullptr;
    for (const std::string& file : request.files) {
        if (file != "-" && standardOutputIs(file.c_str())) {
            input = &file;
            break;
        }
    }
    // This also finds what the names cannot show, such as a class inside a folder input or the
    // file behind "-".
    if (!input && standardOutputIsAFile())
        input = inputs.inputOpenOn(STDOUT_FILENO);
    if (input)
        message(console, *input, "standard output is this input file; refusing to list over it");
    return input == nullptr;
}

}  // namespace listing
