#include "commands/asm/AsmOutputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "io/Console.h"
#include "io/OutputStream.h"
#include "run/Messages.h"
#include "run/OutputFiles.h"

namespace fs = std::filesystem;

namespace {
constexpr listing::OutputWords classFileWords{"class file", "not written"};

std::string_view bytesText(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool writeInto(Console& console, listing::OutputFile& file, const std::vector<std::uint8_t>& bytes)
{
    if (!file.opened())
        return false;
    try {
        file.stream().write(bytesText(bytes));
        file.finish();
    } catch (const listing::OutputFailed& failed) {
        listing::message(console, failed.name, failed.text());
        return false;
    }
    return true;
}

// A path below the output folder that stays inside it: relative, with no
// ".." among its parts.
bool staysInside(const std::string& path)
{
    const fs::path named(path);
    if (path.empty() || named.is_absolute())
        return false;
    return std::none_of(named.begin(), named.end(), [](const fs::path& part) { return part == ".."; });
}

// Where a class goes below the output folder: the entry its heading names
// (after the last "!/"), the file its heading names, or else its own name
// with ".class".
std::string pathOf(const MadeClass& made)
{
    const std::size_t entry = made.heading.rfind("!/");
    if (entry != std::string::npos)
        return made.heading.substr(entry + 2);
    if (staysInside(made.heading))
        return made.heading;
    return made.made.name.empty() ? std::string() : made.made.name + ".class";
}
}  // namespace

bool writeClassTo(Console& console, const std::string& path, const MadeClass& made, std::FILE* out)
{
    if (path != "-") {
        listing::OutputFile file(console, path);
        return writeInto(console, file, made.made.bytes);
    }
    OutputStream stream(out, false);
    stream.write(bytesText(made.made.bytes));
    stream.flush();
    if (!stream.failed())
        return true;
    listing::message(console, "standard output", listing::OutputFailed{"", stream.error()}.text());
    return false;
}

ClassFolder::ClassFolder(std::string root, const std::vector<std::string>& listings) : root_(std::move(root))
{
    for (const std::string& name : listings) {
        struct stat status;
        if (name != "-" && ::stat(name.c_str(), &status) == 0)
            listings_.emplace_back(status.st_dev, status.st_ino);
    }
}

bool ClassFolder::write(Console& console, const MadeClass& made)
{
    const std::string& about = made.heading.empty() ? made.listing : made.heading;
    const std::string inside = pathOf(made);
    if (!staysInside(inside)) {
        listing::message(console, about,
                         inside.empty() ? "it names no class to take its file's name from; not written"
                                        : "its path leads outside the output folder; not written");
        return false;
    }
    const std::string shown = (fs::path(root_) / inside).string();
    if (!written_.insert(shown).second) {
        listing::message(console, about, "its class file " + shown + " would replace an earlier class's; not written");
        return false;
    }
    struct stat found;
    std::string refusal = listing::outputRefusal(root_, inside, found, classFileWords);
    if (refusal.empty() && found.st_mode != 0 &&
        std::find(listings_.begin(), listings_.end(), std::make_pair(found.st_dev, found.st_ino)) != listings_.end())
        refusal = "its class file " + shown + " is a listing of this run; not written";
    if (!refusal.empty()) {
        listing::message(console, about, refusal);
        return false;
    }
    listing::OutputFile file(console, root_, inside, shown, about, classFileWords);
    return writeInto(console, file, made.made.bytes);
}
