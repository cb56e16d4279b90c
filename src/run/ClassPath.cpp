/*
 * Turns inputs that name classes, and jrt: names, into paths that can be opened.
 * findClassesNamed() rewrites the inputs in place: it asks the system image first, then the class
 * path, whose folders and archives findClass() tries in order until one holds the class. The image
 * and the split class path are each worked out at the first input that needs them and kept for the
 * later ones. A name found nowhere leaves its input as it was and puts the reason at the same
 * index of the result.
 */
#include "run/ClassPath.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "core/TextParts.h"
#include "io/FileIdentity.h"
#include "run/Archives.h"
#include "run/ImageInputs.h"
#include "run/MultiRelease.h"
#include "run/RuntimeImage.h"

namespace fs = std::filesystem;

namespace {
// Put before the path sought in a .jmod, so that a/B.class is looked up there as
// classes/a/B.class.
constexpr std::string_view inModules = "classes/";

// The jars of the folder that an entry "FOLDER/*" names, in name order.
std::vector<std::string> jarsIn(const std::string& folder)
{
    std::vector<std::string> jars;
    std::error_code error;
    // Errors go to the error code rather than being thrown: a folder that cannot be opened gives
    // no jars, and one that fails midway gives those found so far.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(".jar") || name.ends_with(".JAR"))
            jars.push_back(folder.empty() ? name : (fs::path(folder) / name).string());
    }
    // A directory is iterated in no set order; sorting keeps the choice between two jars that hold
    // the same class the same from run to run.
    std::sort(jars.begin(), jars.end());
    return jars;
}

// Only dots change, so "a.b.C$D" becomes "a/b/C$D.class" and "a/b/C" becomes "a/b/C.class".
std::string classFileOf(const std::string& name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '.', '/');
    return path + ".class";
}

// An archive that cannot be opened counts as one without the class: its reason is dropped, and
// findClass() goes on to the next entry.
std::optional<std::string> findInArchive(const std::string& archivePath, const std::string& path,
                                         std::optional<unsigned> release)
{
    std::string reason;
    const Archive archive = openArchiveFile(archivePath, reason);
    if (!archive)
        return std::nullopt;
    const bool modular = archivePath.ends_with(".jmod");
    const std::string inside = modular ? std::string(inModules) + path : path;
    const std::int64_t index = entryForRelease(archive.get(), inside, modular ? std::nullopt : release);
    if (index < 0)
        return std::nullopt;
    // The name is read back from the entry found, since for a release it can be a versioned entry
    // rather than the path asked for.
    const char* entry = zipLibrary().get_name(archive.get(), static_cast<zip_uint64_t>(index), 0);
    if (!entry)
        return std::nullopt;
    return archivePath + "!/" + entry;
}
}  // namespace

bool namesAClass(const std::string& input)
{
    if (input.empty() || input == "-" || input.find("!/") != std::string::npos)
        return false;
    // Checked before the disk is, so that a mistyped "lib.jar" stays a missing file and is not
    // sought as a class "jar" in a package "lib".
    for (const std::string_view end : {".class", ".jar", ".zip", ".war", ".ear", ".jmod"})
        if (input.ends_with(end))
            return false;
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link still counts as a file.
    if (fs::exists(fs::symlink_status(input, error)))
        return false;
    // Every part between dots or slashes holds a character.
    char before = '.';
    // Starting from a dot makes a leading separator fail like a doubled one: ".a" and "a..b" are
    // refused in the loop, "a." by the test after it.
    for (const char c : input) {
        if ((c == '.' || c == '/') && (before == '.' || before == '/'))
            return false;
        before = c;
    }
    return before != '.' && before != '/';
}

std::vector<std::string> classPathEntries(const std::vector<std::string>& given)
{
    std::vector<std::string> texts = given;
    if (texts.empty()) {
        const char* fromEnvironment = std::getenv("CLASSPATH");
        // A CLASSPATH that is set but empty is taken as unset.
        texts.push_back(fromEnvironment && *fromEnvironment ? fromEnvironment : ".");
    }
    std::vector<std::string> entries;
    for (const std::string& text : texts) {
        for (std::string& entry : splitAt(text, ":")) {
            if (entry == "*" || entry.ends_with("/*")) {
                const std::vector<std::string> jars = jarsIn(entry.substr(0, entry.size() - (entry == "*" ? 1 : 2)));
                entries.insert(entries.end(), jars.begin(), jars.end());
            } else {
                entries.push_back(entry.empty() ? std::string(".") : std::move(entry));
            }
        }
    }
    return entries;
}

std::string classPathText(const std::vector<std::string>& given)
{
    std::string text;
    for (const std::string& each : given)
        text += (text.empty() ? "" : ":") + each;
    if (!given.empty())
        return text;
    const char* fromEnvironment = std::getenv("CLASSPATH");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : ".";
}

std::optional<std::string> findClass(const std::vector<std::string>& classPath, const std::string& name,
                                     std::optional<unsigned> release)
{
    const std::string path = classFileOf(name);
    for (const std::string& entry : classPath) {
        std::error_code error;
        if (fs::is_directory(entry, error)) {
            // For the current folder the path stays "a/B.class", without a "./" before it.
            const std::string file = entry == "." ? path : (fs::path(entry) / path).string();
            if (isRegularFile(file))
                return file;
        } else if (isRegularFile(entry)) {
            // A regular file of whatever name is tried as an archive; an entry that is neither
            // folder nor regular file is passed over.
            if (std::optional<std::string> found = findInArchive(entry, path, release))
                return found;
        }
    }
    return std::nullopt;
}

namespace {
// The system image, found and opened at the first input that needs it.
struct SystemImage {
    const std::string& given;
    // Tells "not looked for yet" from "looked for and not there", which an empty `file` alone
    // cannot.
    bool looked = false;
    std::optional<std::string> file{};
    std::unique_ptr<RuntimeImage> image{};
    bool opened = false;
    std::string unreadable{};   // why the image could not be opened
    std::vector<std::string> modules{};

    const std::optional<std::string>& path()
    {
        if (!looked) {
            std::string reason;
            file = systemImage(given, reason);
            looked = true;
        }
        return file;
    }

    // Where the class at `path` is in the image, as an entry path.
    std::optional<std::string> find(const std::string& classFile)
    {
        if (path() && !opened) {
            image = RuntimeImage::open(*file, unreadable);
            modules = image ? image->modules() : std::vector<std::string>{};
            // Set even when opening failed, so that the image is tried once and `unreadable` keeps
            // the reason for notFound().
            opened = true;
        }
        if (!image)
            return std::nullopt;
        std::string below;
        if (!image->findInAnyModule(classFile, modules, below))
            return std::nullopt;
        return *file + "!/" + below;
    }

    // Why a class named is found neither here nor on `classPath`; an image
    // that cannot be read is told, lest it seem to lack the class.
    std::string notFound(const std::vector<std::string>& classPath)
    {
        const std::string onClassPath = "on the class path (" + classPathText(classPath) + ")";
        // Relies on find() having run before: until then `file` and `image` are empty whether or
        // not there is an image.
        if (!file)
            return "no such class " + onClassPath;
        if (!image)
            return "no such class " + onClassPath + ", and the system image " + *file +
                   " cannot be read as a runtime image: " + unreadable;
        return "no such class in " + *file + " or " + onClassPath;
    }
};

}  // namespace

std::vector<std::string> findClassesNamed(std::vector<std::string>& inputs, const std::vector<std::string>& classPath,
                                          std::optional<unsigned> release, const std::string& system)
{
    std::vector<std::string> notFound(inputs.size());
    std::optional<std::vector<std::string>> entries;
    SystemImage image{system};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (isJrtName(inputs[i])) {
            if (image.path())
                inputs[i] = entryPathOfJrt(*image.path(), inputs[i]);
            else
                notFound[i] = system == "none" ? "no runtime image to find it in (--system none)"
                                               : "no runtime image to find it in: give --system JDK, or set JAVA_HOME";
            // A jrt: name is settled by the image alone and does not fall through to the class
            // path.
            continue;
        }
        if (!namesAClass(inputs[i]))
            continue;
        if (std::optional<std::string> path = image.find(classFileOf(inputs[i]))) {
            inputs[i] = std::move(*path);
            continue;
        }
        if (!entries)
            entries = classPathEntries(classPath);
        // The name is read from the input before the input is overwritten; on failure it is left
        // for the caller's message.
        if (std::optional<std::string> path = findClass(*entries, inputs[i], release))
            inputs[i] = std::move(*path);
        else
            notFound[i] = image.notFound(classPath);
    }
    return notFound;
}
