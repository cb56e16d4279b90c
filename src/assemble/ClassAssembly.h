#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assemble/ListingLines.h"

namespace assemble {

struct AssemblyOptions {
    // Every length and count computed from what the listing holds, rather
    // than taken as written.
    bool recount = false;
    // The room made for the class's bytes at the start, when their size is
    // known or guessed.
    std::size_t expectedSize = 0;
};

struct AssembledClass {
    std::vector<std::uint8_t> bytes;
    // The name of the class that this_class names, as its Utf8 entry's
    // bytes; empty when it names none.
    std::string name;
};

// The class whose listing starts at the next line of `lines`, up to its end
// line; throws TextFault where the text is not such a listing.
AssembledClass assembleClass(ListingLines& lines, const AssemblyOptions& options);

}  // namespace assemble
