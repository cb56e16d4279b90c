#include "commands/list/OutputFolder.h"

#include "commands/list/OutputFiles.h"

namespace listing {

ListingTarget claimListingPath(const ClassSource& source, OutputFolder& folder, std::string& refusal)
{
    ListingTarget target{true, {}, folder.root.string(), {}};
    if (source.outputPath.empty()) {
        refusal = "its name leads outside the output folder (\"..\" or an absolute path); not listed";
        return target;
    }
    std::filesystem::path inside = source.outputPath;
    if (inside.extension() == ".class")
        inside.replace_extension(".lst");
    else
        inside += ".lst";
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
