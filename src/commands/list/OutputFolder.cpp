#include "commands/list/OutputFolder.h"

#include <sys/stat.h>

#include "run/OutputFiles.h"

namespace listing {
namespace {
// Why the listing at `inside` below `folder` must not be written: what the
// output folder refuses, or that it is one of the inputs.
std::string listingRefusal(const std::string& folder, const std::string& inside, const InputIdentities& inputs)
{
    struct stat found;
    std::string refusal = outputRefusal(folder, inside, found);
    if (!refusal.empty() || found.st_mode == 0)
        return refusal;
    const std::string* input = inputs.input(found.st_dev, found.st_ino);
    if (!input)
        return {};
    return "its listing " + (std::filesystem::path(folder) / inside).string() + " is the input " + *input +
           "; not listed";
}
}  // namespace

ListingTarget claimListingPath(const ClassSource& source, OutputFolder& folder, std::string& refusal)
{
    ListingTarget target{true, {}, folder.root.string(), {}};
    if (source.outputPath.empty()) {
        refusal = "its name leads outside the output folder (\"..\" or an absolute path); not listed";
        return target;
    }
    std::filesystem::path inside = source.outputPath;
    const char* extension = folder.format == OutputFormat::Json ? ".json" : ".lst";
    if (inside.extension() == ".class")
        inside.replace_extension(extension);
    else
        inside += extension;
    std::string path = (folder.root / inside).string();
    if (!folder.written.insert(path).second) {
        refusal = "its listing " + path + " would replace an earlier class's; not listed";
        return target;
    }
    refusal = listingRefusal(target.folder, inside.string(), folder.inputs);
    if (refusal.empty()) {
        target.path = path;
        target.inside = inside.string();
    }
    return target;
}

}  // namespace listing
