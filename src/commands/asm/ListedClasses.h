#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "assemble/ListingText.h"

// The parts of a listing that tumbex-list wrote for several classes: each
// class's lines after its heading ("==> NAME <=="); the lines before the
// first heading are a part with no heading.
struct ListedClass {
    std::string_view heading;   // NAME; empty for the part before any heading
    std::span<const assemble::TextLine> lines;
};

std::vector<ListedClass> listedClasses(std::span<const assemble::TextLine> lines);
