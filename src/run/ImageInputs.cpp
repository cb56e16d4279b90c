/*
 * Lists the classes of a runtime image as sources, and finds the image that stands for the
 * system's. systemImage() settles the image file from the option, the environment or the java
 * found on the path, and entryPathOfJrt() turns a jrt: name into an entry path of such a file.
 * listImage() opens an image, then looks up one class or walks them all by prefix, handing those
 * it takes to giveClass(), which reads them or leaves that to a worker.
 */
#include "run/ImageInputs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/TextParts.h"
#include "io/FileIdentity.h"
#include "run/Archives.h"
#include "run/RuntimeImage.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view jrtStart = "jrt:/";

// A class of the image as a source: read, or with Contents::Named told by
// where it is.
void giveClass(const RuntimeImage& image, const std::string& file, std::uint32_t index, const std::string& path,
               const std::function<void(const ClassSource&)>& each, const SourceMessage& message, Contents contents,
               std::vector<std::uint8_t>& bytes)
{
    const std::string folder = fs::path(file).filename().string();
    ClassSource source{file + "!/" + path, nullptr, std::nullopt, {}, placeBelow(folder, path), {}, std::nullopt};
    if (contents == Contents::Named) {
        // The location goes in `entry`, not the name: with inImage set, EntryReader::read() passes
        // it on to readFromImage().
        source.path = file;
        source.entry = index;
        source.inImage = true;
        each(source);
        return;
    }
    std::string reason;
    if (!image.read(index, bytes, reason, largestEntry)) {
        message(source.name, reason, true);
        return;
    }
    // A view of the buffer shared by the whole listing: the next class read overwrites it, so
    // `each` must be done with the bytes when it returns.
    source.bytes = bytes;
    each(source);
}

std::string imageOf(const std::string& jdk) { return (fs::path(jdk) / "lib" / "modules").string(); }

// The JDK of the first java on $PATH, through its links.
std::optional<std::string> jdkOfJavaOnPath()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    for (const std::string& folder : splitAt(path, ":")) {
        // An empty element of $PATH means the current directory.
        const std::string java = (fs::path(folder.empty() ? "." : folder) / "java").string();
        if (!isRegularFile(java) || ::access(java.c_str(), X_OK) != 0)
            continue;
        std::error_code error;
        // With /usr/bin/java a link to /opt/jdk/bin/java, two parents up from the resolved path is
        // /opt/jdk. When resolving fails the search ends; later folders are not tried.
        const fs::path real = fs::canonical(java, error);
        if (error)
            return std::nullopt;
        return real.parent_path().parent_path().string();
    }
    return std::nullopt;
}
}  // namespace

void listImage(const std::string& file, const std::string& below, const std::string& input,
               const std::function<void(const ClassSource&)>& each, const SourceMessage& message, Contents contents,
               const ClassChoice& choice)
{
    std::string reason;
    const std::unique_ptr<RuntimeImage> image = RuntimeImage::open(file, reason);
    if (!image) {
        const std::string what = input == file ? "it" : file;   // named as archives are
        message(input, "cannot read " + what + " as a runtime image: " + reason, true);
        return;
    }
    std::vector<std::uint8_t> bytes;
    if (below.ends_with(".class")) {
        const std::optional<std::uint32_t> index = image->find(below);
        if (!index)
            message(input, "no class " + below + " in " + file, true);
        else
            giveClass(*image, file, *index, below, each, message, contents, bytes);
        return;
    }
    // The slash makes the match end at a whole name: "java.base" becomes "java.base/", which a
    // module "java.base2" does not start with.
    const std::string prefix = below.empty() || below.ends_with('/') ? below : below + "/";
    bool anyClass = false;
    bool anyChosen = false;
    std::string previous;
    const bool whole = image->forEachClass(
        [&](std::uint32_t index, const std::string& path) {
            if (!path.starts_with(prefix))
                return;
            anyClass = true;
            // Names come sorted, the first location of a name before the others.
            if (path == previous) {
                message(file + "!/" + path, duplicateText, true);
                return;
            }
            // Kept before the choice is asked, so a second location is told even for a class that
            // the choice leaves out.
            previous = path;
            // For `below` "java.base", the globs see "java/lang/String.class".
            if (!choice.takes(std::string_view(path).substr(prefix.size())))
                return;
            anyChosen = true;
            giveClass(*image, file, index, path, each, message, contents, bytes);
        },
        reason);
    // Classes may already have been given when the walk fails. Finding nothing is a fault if a
    // module or folder was named, but a note for the whole image.
    if (!whole)
        message(input, reason, true);
    else if (!anyClass && !prefix.empty())
        message(input, "no module or folder " + below + " in " + file, true);
    else if (!anyClass)
        message(input, noClassesNote, false);
    else if (!anyChosen)
        message(input, noneChosenNote, false);
}

std::optional<std::string> systemImage(const std::string& given, std::string& reason)
{
    // `reason` stays untouched here and when no JDK is found; it is set just for a `given` JDK
    // without an image.
    if (given == "none")
        return std::nullopt;
    if (!given.empty()) {
        if (isRegularFile(imageOf(given)))
            return imageOf(given);
        reason = "--system takes a JDK, whose lib/modules holds its classes, or none; " + given + " has no lib/modules";
        return std::nullopt;
    }
    const char* javaHome = std::getenv("JAVA_HOME");
    // Unlike a `given` JDK, a $JAVA_HOME without lib/modules is passed over silently, and $PATH is
    // tried next.
    if (javaHome && *javaHome && isRegularFile(imageOf(javaHome)))
        return imageOf(javaHome);
    if (const std::optional<std::string> jdk = jdkOfJavaOnPath(); jdk && isRegularFile(imageOf(*jdk)))
        return imageOf(*jdk);
    return std::nullopt;
}

bool isJrtName(const std::string& input) { return input.starts_with(jrtStart); }

std::string entryPathOfJrt(const std::string& image, const std::string& input)
{
    // Needs an input that isJrtName() accepts. "jrt:/java.base" gives "IMAGE!/java.base".
    const std::string below = input.substr(jrtStart.size());
    return below.empty() ? image : image + "!/" + below;
}
