#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A Java runtime image (a JDK's lib/modules, the file that jlink writes and
// the jrt: file system reads) as an input: its classes, found by their path
// below the image ("java.base/java/lang/String.class"), read one at a time.
// Only its index is held; every offset, length and name in it is checked
// against the file before it is used.
//
// The file: a header of seven 32-bit words in the image's byte order
// (magic 0xCAFEDADA, version, flags, resource count, table length, and the
// sizes of the locations and of the strings); the redirect table and the
// offsets table, table length words each; the locations; the strings, each
// ended by a NUL; then the resources. A location is a run of attributes,
// each a byte of kind << 3 | (length - 1) and a big-endian value of that
// many bytes, ended by a byte below 8.
class RuntimeImage {
public:
    // A resource: "/module/parent/base.extension", and where its bytes are.
    struct Location {
        std::string_view module, parent, base, extension;
        std::uint64_t offset = 0, compressed = 0, uncompressed = 0;
    };

    // The image at `path`; null with why in `reason` when it is none.
    static std::unique_ptr<RuntimeImage> open(const std::string& path, std::string& reason);
    ~RuntimeImage();
    RuntimeImage(const RuntimeImage&) = delete;
    RuntimeImage& operator=(const RuntimeImage&) = delete;

    // The location at `index` of the table; false, with why, where the
    // index does not hold it whole.
    bool location(std::uint32_t index, Location& found, std::string& reason) const;

    // Calls `each` for every class of the image (a resource of extension
    // "class" in a module), by module, then folder, then name.
    // False, with why, when a location is damaged; then none is given.
    bool forEachClass(const std::function<void(std::uint32_t index, const std::string& path)>& each,
                      std::string& reason) const;

    // The class at `path` below the image, by the image's own hash table.
    std::optional<std::uint32_t> find(std::string_view path) const;
    // The modules that hold classes, by name (damaged locations left out).
    std::vector<std::string> modules() const;
    // The class at `path` below the first of `modules` that holds it
    // ("java/lang/String.class"), and its path below the image: a look-up by
    // hash in each module, not a walk over every location.
    std::optional<std::uint32_t> findInAnyModule(std::string_view path, const std::vector<std::string>& modules,
                                                 std::string& below) const;

    // The bytes of the resource at `index`, at most `most` of them; false,
    // with why, when they cannot be read.
    bool read(std::uint32_t index, std::vector<std::uint8_t>& bytes, std::string& reason, std::uint64_t most) const;

    RuntimeImage() = default;   // open() gives one that holds an image

private:
    bool readIndex(std::string& reason);
    std::uint32_t word(std::uint64_t at) const;
    bool string(std::uint64_t offset, std::string_view& text, std::string& reason) const;

    int fd_ = -1;
    std::uint64_t fileSize_ = 0;
    bool bigEndian_ = false;
    std::uint32_t tableLength_ = 0;
    std::uint64_t locationsAt_ = 0, stringsAt_ = 0, resourcesAt_ = 0;
    std::vector<std::uint8_t> index_;
};

// Whether the regular file at `path` starts as a runtime image does.
bool isRuntimeImage(const std::string& path);

// A location's path below the image: "module/parent/base.extension".
std::string pathBelowImage(const RuntimeImage::Location& location);
