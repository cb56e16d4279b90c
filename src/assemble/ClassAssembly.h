#pragma once

#include <cstdint>
#include <vector>

#include "assemble/ListingLines.h"

namespace assemble {

struct AssemblyOptions {
    // Every length and count computed from what the listing holds, rather
    // than taken as written.
    bool recount = false;
};

// The bytes of the class whose listing starts at the next line of `lines`,
// up to its end line; throws TextFault where the text is not such a listing.
std::vector<std::uint8_t> assembleClass(ListingLines& lines, const AssemblyOptions& options);

}  // namespace assemble
