#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "core/ListingOptions.h"

#include "commands/list/ClassWork.h"
#include "commands/list/InputIdentities.h"
#include "run/ClassSources.h"

namespace listing {

// The listings written below the output folder in this run, so that no
// class's listing replaces another's.
struct OutputFolder {
    std::filesystem::path root;
    std::set<std::string> written;
    const InputIdentities& inputs;
    OutputFormat format = OutputFormat::Listing;   // .lst files, or .json
};

// Claims the file below the output folder that the class's listing goes
// to; an empty path, with the reason in `refusal`, when it must not be
// written.
ListingTarget claimListingPath(const ClassSource& source, OutputFolder& folder, std::string& refusal);

}  // namespace listing
