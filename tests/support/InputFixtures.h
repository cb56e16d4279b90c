#pragma once

#include <string>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/Files.h"

// Shared by the end-to-end tests of tumbex-list's inputs.

// A class of its own name, so that each listing tells which class it is.
inline std::string namedClass(const std::string& name)
{
    ClassBuilder b;
    b.header(3).utf8(name).classRef(1).classInfo(0x0001, 2, 0).u2(0).u2(0).u2(0).u2(0);
    return bytesAsString(b.bytes());
}

// The headings of a run's listing ("==> NAME <=="), in order.
inline std::vector<std::string> headings(const std::string& out)
{
    std::vector<std::string> found;
    for (std::size_t at = 0; (at = out.find("==> ", at)) != std::string::npos; ++at)
        found.push_back(out.substr(at + 4, out.find(" <==", at) - at - 4));
    return found;
}
