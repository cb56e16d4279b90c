#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "run/ZipLibrary.h"

// The entries of a jar that a JVM of one release loads. In a multi-release
// jar (its manifest says "Multi-Release: true"), a class's entry below
// META-INF/versions/N/ stands in for the one at the jar's top for releases
// N and later, N from 9 on; the highest N up to the release wins. A JVM
// loads no class from below META-INF/versions/ of any other jar.
class ReleaseEntries {
public:
    ReleaseEntries(zip_t* archive, unsigned release);

    // Whether the class entry `name`, at `index`, is the one loaded.
    bool takes(std::uint64_t index, std::string_view name) const;

private:
    struct Chosen {
        unsigned version;
        std::uint64_t index;
    };
    // By the class's path at the top, the entry chosen for it.
    std::unordered_map<std::string, Chosen> chosen_;
};

// The path below META-INF/versions/N/ and N of an entry that stands there
// (N a number from 9 on); nothing for any other entry.
struct VersionedPath {
    unsigned version;
    std::string_view path;
};
std::optional<VersionedPath> versionedPath(std::string_view name);

// Whether the manifest of the archive says it is a multi-release jar.
bool isMultiRelease(zip_t* archive);

// The entry that a JVM of `release` loads for the class at `path` ("a/B.class"),
// where the archive has one; -1 where it has none.
std::int64_t entryForRelease(zip_t* archive, const std::string& path, std::optional<unsigned> release);
