#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which classes of the folders and archives given are taken: those whose
// path below the input matches an --include glob (any, when none is given)
// and no --exclude glob; and of a multi-release jar, with a release, the
// entries that a JVM of that release loads.
struct ClassChoice {
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    std::optional<unsigned> release;

    // Whether the class at `path` below its input is taken. A glob is
    // matched as the shell matches a file name, except that "*" and "?"
    // match "/" too, so that "com/example/*" takes a package and all below it.
    bool takes(std::string_view path) const;
};
