/*
 * Reads classes out of a Java runtime image while holding only its index in memory. open() checks
 * the file and has readIndex() load everything before the resources into index_; the offsets found
 * there bound each later look. location() decodes one table entry into views of that memory, and
 * forEachClass(), find(), modules() and read() all go through it, so a damaged entry is caught in
 * one place. find() goes by the image's redirect table, where forEachClass() and modules() walk
 * the entries. The bytes of a class come from the file itself, through fd_, which stays open as
 * long as the object lives.
 */
#include "run/RuntimeImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>

namespace {
constexpr std::uint32_t imageMagic = 0xCAFEDADA;
constexpr std::uint64_t headerSize = 7 * 4;
// Also the seed of the first hash in find().
constexpr std::uint32_t hashMultiplier = 0x01000193;
// A JDK's index is a few MiB; it is held whole.
constexpr std::uint64_t mostIndex = std::uint64_t{256} << 20;

// The values are the kinds as the image stores them, so their order must not change; Kinds is
// their count and sizes the array in location().
enum Attribute : unsigned { End, Module, Parent, Base, Extension, Offset, Compressed, Uncompressed, Kinds };

// All `size` bytes at `at`, unless the file ends or fails first (errno is
// then 0 or the failure's).
bool readAt(int fd, std::uint64_t at, std::uint8_t* room, std::uint64_t size)
{
    // pread may give fewer bytes than asked for, so the rest is asked for again from where it
    // stopped.
    while (size > 0) {
        // At the end of the file pread returns 0 without setting errno, so an older value must not
        // be left for readFailure() to tell.
        errno = 0;
        const ssize_t got = ::pread(fd, room, size, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        room += got;
        at += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
    }
    return true;
}

std::uint32_t wordOf(const std::uint8_t* bytes, bool bigEndian)
{
    if (bigEndian)
        return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    return std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[0];
}

// The image's hash of a resource's name, as its redirect table is built.
std::uint32_t hashOf(std::string_view name, std::uint32_t seed)
{
    for (const char c : name)
        seed = (seed * hashMultiplier) ^ static_cast<std::uint8_t>(c);
    // The top bit is dropped, so the result lies between 0 and 0x7FFFFFFF.
    return seed & 0x7FFFFFFF;
}

std::string damaged(const std::string& what) { return "damaged runtime image: " + what; }

// Goes by the errno that readAt() left, so nothing that may change it can come between the two.
std::string readFailure() { return errno == 0 ? "the file ends before them" : std::generic_category().message(errno); }
}  // namespace

bool isRuntimeImage(const std::string& path)
{
    // A FIFO is never opened here (its writer would lose what it wrote when
    // this closed it); one put in place of the file after the look is
    // opened without waiting, and not read.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::uint8_t magic[4] = {};
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && readAt(fd, 0, magic, 4);
    ::close(fd);
    // The byte order is not known yet, so the magic is tried in both.
    return read && (wordOf(magic, false) == imageMagic || wordOf(magic, true) == imageMagic);
}

std::unique_ptr<RuntimeImage> RuntimeImage::open(const std::string& path, std::string& reason)
{
    // The object exists before the file is opened, so each early return below closes the
    // descriptor through the destructor.
    auto image = std::make_unique<RuntimeImage>();
    image->fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);   // a FIFO is told, not waited for
    struct stat status {};
    if (image->fd_ < 0 || ::fstat(image->fd_, &status) != 0) {
        reason = std::generic_category().message(errno);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = "not a regular file";
        return nullptr;
    }
    image->fileSize_ = static_cast<std::uint64_t>(status.st_size);
    if (!image->readIndex(reason))
        return nullptr;
    return image;
}

RuntimeImage::~RuntimeImage()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RuntimeImage::readIndex(std::string& reason)
{
    std::uint8_t header[headerSize];
    if (fileSize_ < headerSize || !readAt(fd_, 0, header, headerSize)) {
        reason = "shorter than its header";
        return false;
    }
    // The magic tells the byte order of all the words that follow: CA FE DA DA is big-endian, DA
    // DA FE CA little-endian.
    bigEndian_ = wordOf(header, true) == imageMagic;
    if (!bigEndian_ && wordOf(header, false) != imageMagic) {
        reason = "its magic is not 0xCAFEDADA";
        return false;
    }
    const std::uint32_t version = wordOf(header + 4, bigEndian_);
    // The major version is the upper half of the word, the minor the lower: 0x00010000 is 1.0. Any
    // minor version is accepted.
    if (version >> 16 != 1) {
        reason = "its version is " + std::to_string(version >> 16) + "." + std::to_string(version & 0xFFFF) +
                 ", where 1.0 was expected";
        return false;
    }
    tableLength_ = wordOf(header + 16, bigEndian_);
    const std::uint64_t locationsSize = wordOf(header + 20, bigEndian_);
    const std::uint64_t stringsSize = wordOf(header + 24, bigEndian_);
    // The sums are made in 64 bits: the sizes are 32-bit words from the file, and a 32-bit sum
    // could wrap and pass the checks below. The 8 is one redirect word and one offset word for
    // each table entry.
    locationsAt_ = headerSize + 8 * std::uint64_t{tableLength_};
    stringsAt_ = locationsAt_ + locationsSize;
    resourcesAt_ = stringsAt_ + stringsSize;
    if (resourcesAt_ > fileSize_) {
        reason = "its index (" + std::to_string(resourcesAt_) + " bytes) is longer than the file (" +
                 std::to_string(fileSize_) + " bytes)";
        return false;
    }
    // Checked before the resize, so that a wrong size in the header cannot ask for more memory
    // than this.
    if (resourcesAt_ > mostIndex) {
        reason = "its index (" + std::to_string(resourcesAt_) + " bytes) is more than is held in memory (256 MiB)";
        return false;
    }
    // The header is held too, so a position in the file below resourcesAt_ is the same position in
    // index_.
    index_.resize(resourcesAt_);
    if (!readAt(fd_, 0, index_.data(), index_.size())) {
        reason = "cannot read its index: " + readFailure();
        return false;
    }
    return true;
}

// Checks nothing: the caller makes sure that all four bytes at `at` lie within index_.
std::uint32_t RuntimeImage::word(std::uint64_t at) const { return wordOf(index_.data() + at, bigEndian_); }

bool RuntimeImage::string(std::uint64_t offset, std::string_view& text, std::string& reason) const
{
    const std::uint64_t stringsSize = resourcesAt_ - stringsAt_;
    // The offset comes from the image, so it is capped to keep the pointer within index_ even when
    // it is too large; the next line then refuses it.
    const std::uint8_t* start = index_.data() + stringsAt_ + std::min(offset, stringsSize);
    const void* end = offset < stringsSize ? std::memchr(start, 0, stringsSize - offset) : nullptr;
    if (!end) {
        reason = damaged("a name at string offset " + std::to_string(offset) + " runs past its strings");
        return false;
    }
    text = std::string_view(reinterpret_cast<const char*>(start),
                            static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - start));
    return true;
}

bool RuntimeImage::location(std::uint32_t index, Location& found, std::string& reason) const
{
    const std::uint64_t locationsSize = stringsAt_ - locationsAt_;
    // The offsets table comes after the redirect table, which takes 4 bytes for each entry.
    const std::uint64_t offsets = headerSize + 4 * std::uint64_t{tableLength_};
    // The index is compared first, so that word() is not asked for an entry outside the table.
    const std::uint64_t offset = index < tableLength_ ? word(offsets + 4 * std::uint64_t{index}) : 0;
    if (index >= tableLength_ || offset >= locationsSize) {
        reason = damaged("location " + std::to_string(index) + " lies outside its locations");
        return false;
    }
    // An attribute that the location does not have stays 0; read() takes a compressed size of 0 to
    // mean that the bytes are stored as they are.
    std::uint64_t values[Kinds] = {};
    std::uint64_t at = locationsAt_ + offset;
    for (;;) {
        if (at >= stringsAt_) {
            reason = damaged("location " + std::to_string(index) + " runs past its locations");
            return false;
        }
        const std::uint8_t head = index_[at++];
        if (head < 8)
            break;
        // The head byte 0x2A, for example, is kind 5 (Offset) with a value of 3 bytes. The length
        // is 8 at most, so a value always fits 64 bits.
        const unsigned length = (head & 7u) + 1;
        if ((head >> 3) >= Kinds || at + length > stringsAt_) {
            reason = damaged("location " + std::to_string(index) + " has an attribute of kind " +
                             std::to_string(head >> 3) + (head >> 3 >= Kinds ? ", where 1 to 7 was expected"
                                                                             : " that runs past its locations"));
            return false;
        }
        // Values are big-endian even in a little-endian image, so bigEndian_ is not asked: the
        // bytes 01 00 give 256.
        std::uint64_t value = 0;
        for (unsigned i = 0; i < length; ++i)
            value = value << 8 | index_[at++];
        // If a kind comes twice, the last one counts.
        values[head >> 3] = value;
    }
    found.offset = values[Offset];
    found.compressed = values[Compressed];
    found.uncompressed = values[Uncompressed];
    // The names are views into index_, good only as long as this image lives.
    return string(values[Module], found.module, reason) && string(values[Parent], found.parent, reason) &&
           string(values[Base], found.base, reason) && string(values[Extension], found.extension, reason);
}

std::string pathBelowImage(const RuntimeImage::Location& location)
{
    std::string path(location.module);
    path += '/';
    // Without a parent there is only one slash: module "m" and base "A" with extension "class"
    // give "m/A.class".
    if (!location.parent.empty())
        path.append(location.parent).append("/");
    path += location.base;
    if (!location.extension.empty())
        path.append(".").append(location.extension);
    return path;
}

bool RuntimeImage::forEachClass(const std::function<void(std::uint32_t index, const std::string& path)>& each,
                                std::string& reason) const
{
    // By where their names are in the index, so that the sort holds 16
    // bytes a class (the index holds at least 8 for each).
    struct Class {
        std::uint32_t module, parent, base, index;
    };
    std::vector<Class> classes;
    Location found;
    const char* names = reinterpret_cast<const char*>(index_.data());
    // The index is at most 256 MiB, so a position in it fits 32 bits.
    const auto at = [names](std::string_view name) { return static_cast<std::uint32_t>(name.data() - names); };
    // All locations are decoded before the first call of `each`, which is why a damaged one means
    // that no class is given.
    for (std::uint32_t i = 0; i < tableLength_; ++i) {
        if (!location(i, found, reason))
            return false;
        if (found.extension == "class" && !found.module.empty())
            classes.push_back({at(found.module), at(found.parent), at(found.base), i});
    }
    // Every name ends in a NUL (location() made sure).
    const auto order = [names](const Class& a, const Class& b) {
        // Comparing part by part differs from comparing whole paths: module "a" comes before "a.b"
        // here, but "a.b/" would sort before "a/", since '.' is less than '/'.
        for (const auto part : {&Class::module, &Class::parent, &Class::base})
            if (const int sign = std::strcmp(names + a.*part, names + b.*part); sign != 0)
                return sign < 0;
        // Entries with equal names keep the order of the table, so the result is the same on every
        // run.
        return a.index < b.index;
    };
    std::sort(classes.begin(), classes.end(), order);
    for (const Class& entry : classes) {
        if (!location(entry.index, found, reason))
            return false;
        each(entry.index, pathBelowImage(found));
    }
    return true;
}

std::optional<std::uint32_t> RuntimeImage::find(std::string_view path) const
{
    // The table length is a divisor below.
    if (tableLength_ == 0)
        return std::nullopt;
    // The hash is taken over the name with its leading slash, as in
    // "/java.base/java/lang/String.class", though `path` comes without it.
    std::string name(1, '/');
    name += path;
    const std::uint32_t bucket = hashOf(name, hashMultiplier) % tableLength_;
    const auto redirect = static_cast<std::int32_t>(word(headerSize + 4 * std::uint64_t{bucket}));
    if (redirect == 0)
        return std::nullopt;
    // A negative redirect names the entry itself: -1 is entry 0 and -5 is entry 4. A positive one
    // is the seed for a second hash that gives the entry. Adding 1 before the negation keeps the
    // lowest 32-bit value from overflowing.
    const std::uint32_t index = redirect < 0 ? static_cast<std::uint32_t>(-(redirect + 1))
                                             : hashOf(name, static_cast<std::uint32_t>(redirect)) % tableLength_;
    Location found;
    std::string reason;
    // A name that the image lacks can still lead to some entry, so only the comparison of paths
    // proves a match. A damaged location, or an entry outside the table, counts as not found.
    if (!location(index, found, reason) || found.module.empty() || pathBelowImage(found) != path)
        return std::nullopt;
    return index;
}

std::vector<std::string> RuntimeImage::modules() const
{
    // The set sorts the names and drops repeats while they are still views; they are copied into
    // strings only on return.
    std::set<std::string_view> names;
    Location found;
    std::string reason;
    for (std::uint32_t i = 0; i < tableLength_; ++i)
        if (location(i, found, reason) && found.extension == "class" && !found.module.empty() &&
            found.module.find('/') == std::string_view::npos)
            names.insert(found.module);
    return {names.begin(), names.end()};
}

std::optional<std::uint32_t> RuntimeImage::findInAnyModule(std::string_view path,
                                                           const std::vector<std::string>& modules,
                                                           std::string& below) const
{
    // The order of `modules` decides when several hold the path. When none does, `below` is left
    // with the last path tried.
    for (const std::string& module : modules) {
        below = module + "/";
        below += path;
        if (const std::optional<std::uint32_t> index = find(below))
            return index;
    }
    return std::nullopt;
}

bool RuntimeImage::read(std::uint32_t index, std::vector<std::uint8_t>& bytes, std::string& reason,
                        std::uint64_t most) const
{
    Location found;
    if (!location(index, found, reason))
        return false;
    if (found.compressed != 0) {
        reason = "compressed in the runtime image; not read";
        return false;
    }
    const std::uint64_t room = fileSize_ - resourcesAt_;
    // Written as a subtraction because offset + size could wrap around 64 bits. With 100 bytes of
    // resources, 20 bytes at offset 90 are refused, since only 10 are left.
    if (found.offset > room || found.uncompressed > room - found.offset) {
        reason = damaged("its bytes at offset " + std::to_string(resourcesAt_ + found.offset) + " run past the file");
        return false;
    }
    // Refused before the resize, so that a size claimed by the image cannot take more memory than
    // the caller allows.
    if (found.uncompressed > most) {
        reason = "its " + std::to_string(found.uncompressed) + " bytes are more than a class can be (256 MiB)";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(found.uncompressed));
    if (!readAt(fd_, resourcesAt_ + found.offset, bytes.data(), bytes.size())) {
        reason = "cannot read its bytes: " + readFailure();
        return false;
    }
    return true;
}
