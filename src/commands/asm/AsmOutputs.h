#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "assemble/ClassAssembly.h"

class Console;

// Where tumbex-asm writes the classes it assembled.

// A class assembled from a listing: the listing's name in messages, the
// heading it stood under (empty for none) and the class.
struct MadeClass {
    std::string listing;
    std::string heading;
    assemble::AssembledClass made;
};

// Writes the class to `path`, or to `out` for "-"; false, told, when it
// could not be written.
bool writeClassTo(Console& console, const std::string& path, const MadeClass& made, std::FILE* out);

// The classes written below one output folder, each at its own path, never
// outside the folder, onto a listing of the run or over another's.
class ClassFolder {
public:
    ClassFolder(std::string root, const std::vector<std::string>& listings);
    bool write(Console& console, const MadeClass& made);

private:
    std::string root_;
    std::vector<std::pair<dev_t, ino_t>> listings_;
    std::set<std::string> written_;
};
