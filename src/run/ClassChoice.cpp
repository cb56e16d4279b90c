/*
 * Tests a class's path against the include and exclude globs with fnmatch; a matching exclude glob
 * wins over a matching include glob.
 */
#include "run/ClassChoice.h"

#include <fnmatch.h>

#include <algorithm>

namespace {
bool matchesAny(const std::vector<std::string>& globs, const std::string& path)
{
    return std::any_of(globs.begin(), globs.end(),
                       [&](const std::string& glob) { return ::fnmatch(glob.c_str(), path.c_str(), 0) == 0; });
}
}  // namespace

bool ClassChoice::takes(std::string_view path) const
{
    if (include.empty() && exclude.empty())
        return true;
    // The copy gives fnmatch the null-terminated string that a view may lack.
    const std::string text(path);
    return (include.empty() || matchesAny(include, text)) && !matchesAny(exclude, text);
}
