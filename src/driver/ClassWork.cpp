#include "driver/ClassWork.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "classfile/ClassFile.h"
#include "constpool/ConstantPool.h"
#include "driver/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/OutputStream.h"
#include "io/TextFormat.h"

namespace listing {

namespace {
constexpr std::string_view programName = "tumbex-list";

std::string messagePrefix(std::string_view file)
{
    std::string prefix(programName);
    prefix += ": ";
    prefix += file;
    prefix += ": ";
    return prefix;
}

// The message of a phase that failed, in the terms of this command.
std::string failureText(const FailureMessage& failure)
{
    if (!ClassInput::endReached())
        return failure.text;
    if (!listingOptions.current())
        return "cut short at offset " + text::decimalAndHex(ClassInput::bytesRead(), 2) +
               ": the class needs more bytes than the file holds";
    return "cut short: the class needs more bytes than the file holds (at offset 0x" +
           text::upperHex(ClassInput::bytesRead(), 4) + ")";
}

// The kind of a failure, as --check counts them.
std::string failureKind(const FailureMessage& failure)
{
    if (ClassInput::endReached())
        return "cut short";
    if (failure.text.starts_with("unknown constant pool tag"))
        return "unknown pool tag";
    return "other";
}

// Runs one phase of one file; a failure is reported against the file and
// makes the phase return false, with its kind in `kind` when one is given.
template <class Phase>
bool runPhase(const std::string& file, Phase phase, std::string* kind = nullptr)
{
    std::string failed;
    try {
        phase();
        return true;
    } catch (const FailureMessage& failure) {
        message(file, failureText(failure));
        failed = failureKind(failure);
    } catch (const FatalStop&) {
        // Its console text, prefixed like every message, is already out.
        failed = "stopped";
    } catch (const std::bad_alloc&) {
        message(file, "not enough memory");
        failed = "not enough memory";
    }
    if (kind)
        *kind = failed;
    return false;
}

void writeHeading(RunStreams& streams, const std::string& file)
{
    // The listing before it ends without a line end.
    if (streams.listed)
        streams.listing.write("\n\n");
    streams.listing.write("==> " + file + " <==\n");
}

// After a class was read and listed, nothing may follow it in the input:
// then the listing ends with its end line; otherwise the rest is told.
bool endsWhereTheClassEnds(const std::string& name)
{
    const std::uint32_t end = ClassInput::bytesRead();
    if (!ClassInput::atEnd()) {
        if (listingOptions.current())
            message(name, "bytes after the end of the class, where the file should end (at offset 0x" +
                              text::upperHex(end, 4) + ")");
        else
            message(name, "bytes after the end of the class, from offset " + text::decimalAndHex(end, 2));
        return false;
    }
    ClassOutput::printString("/* --- END --- */");
    return true;
}

// The class written back to the file named for it, opened only now, once
// the class has been read.
bool writeBack(const std::string& name, const ClassFile& classFile, const RunStreams& streams)
{
    std::FILE* opened = openOutput(streams.writeBackName, "wb");
    if (!opened)
        return false;
    OutputStream file(opened, true);
    ClassOutput::setCode(&file);
    return runPhase(name, [&] {
        classFile.dump();
        if (!file.close())
            throw FailureMessage{"cannot write " + streams.writeBackName};
    });
}

// Opens the listing file at `path`, making its folders; null with a message
// when it cannot.
std::FILE* openListingFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        message(path, "cannot make the folder: " + error.message());
        return nullptr;
    }
    return openOutput(path, "w");
}

// Reads the class, lists it and writes it back, all in memory, and compares
// what comes back with its bytes. Returns the kind of failure, or nothing.
std::optional<std::string> roundTrip(const std::string& name, std::span<const std::uint8_t> input, std::string& listing,
                                     std::string& code)
{
    Console::setLinePrefix(messagePrefix(name));
    Console::clearReports();
    std::string kind;
    bool ok = false;
    {
        OutputStream listingOut(&listing);
        OutputStream codeOut(&code);
        ClassFile classFile;
        ClassInput classInput;
        ClassInput::setMemory(input.data(), input.size());
        ClassOutput classOutput(&listingOut);
        ClassOutput::setCode(&codeOut);
        ok = runPhase(name, [&] { classFile.read(); }, &kind) &&
             runPhase(name, [&] { classFile.print(); ClassOutput::releaseConsole(); }, &kind) &&
             runPhase(name, [&] { classFile.dump(); codeOut.flush(); }, &kind);
        if (ok && !endsWhereTheClassEnds(name)) {
            kind = "bytes after the end";
            ok = false;
        }
        listingOut.flush();
        ClassOutput::releaseConsole();
        ClassInput::reset();
        ClassOutput::reset();
    }
    if (ok)
        return std::nullopt;
    return kind;
}

// A listing made in memory, written to its file below the output folder.
bool writeListingFile(const std::string& path, const std::string& listing)
{
    std::FILE* file = openListingFile(path);
    if (!file)
        return false;
    OutputStream listingFile(file, true);
    listingFile.write(listing);
    if (listingFile.close())
        return true;
    message(path, "cannot write");
    return false;
}
}  // namespace

// A message about `file`, on the console of the run.
void message(std::string_view file, std::string_view text)
{
    Console::setLinePrefix(messagePrefix(file));
    Console::write(text);
}

std::FILE* openOutput(const std::string& name, const char* mode)
{
    std::FILE* file = std::fopen(name.c_str(), mode);
    if (!file)
        message(name, std::string("cannot open for writing: ") + std::strerror(errno));
    return file;
}

// Reads, lists and perhaps writes back the class open on `input`. Returns
// the file's exit status.
int listClass(const ClassSource& source, RunStreams& streams)
{
    const std::string& name = source.name;
    Console::setLinePrefix(messagePrefix(name));
    Console::clearReports();
    OutputStream discard;
    ClassFile classFile;
    ClassInput classInput(source.file, source.size);
    if (!source.file)
        ClassInput::setMemory(source.bytes.data(), source.bytes.size());
    ClassOutput classOutput(&streams.listing);
    ClassOutput::setCode(&discard);

    int status = 1;
    if (runPhase(name, [&] { classFile.read(); })) {
        if (streams.headings)
            writeHeading(streams, name);
        streams.listed = true;
        const bool printed = runPhase(name, [&] {
            classFile.print();
            ClassOutput::releaseConsole();
            if (!streams.listing.flush())
                throw FailureMessage{"cannot write " + streams.listingName};
        });
        const bool written = printed && (streams.writeBackName.empty() || writeBack(name, classFile, streams));
        if (written && endsWhereTheClassEnds(name))
            status = 0;
    }
    ClassOutput::releaseConsole();
    ClassInput::reset();
    ClassOutput::reset();
    return status;
}

// The class listed into its own file below the output folder.
int listIntoFile(const ClassSource& source, const std::string& path, const std::string& writeBackName)
{
    std::FILE* file = openListingFile(path);
    if (!file)
        return 1;
    OutputStream listing(file, true);
    RunStreams own{listing, path, writeBackName};
    int status = listClass(source, own);
    if (!listing.close()) {
        message(path, "cannot write");
        status = 1;
    }
    return status;
}

CheckOutcome checkClass(const ClassSource& source, const ListingTarget& target)
{
    std::vector<std::uint8_t> fileBytes;
    std::span<const std::uint8_t> input = source.bytes;
    if (source.file) {
        const auto fromFile = [&](std::uint8_t* room, std::size_t size) -> std::int64_t {
            const std::size_t got = std::fread(room, 1, size, source.file);
            return got == 0 && std::ferror(source.file) ? -1 : static_cast<std::int64_t>(got);
        };
        if (readWhole(fromFile, fileBytes) != WholeRead::Done) {
            message(source.name, "cannot read it whole (read error, or more than 256 MiB)");
            return {"unreadable"};
        }
        input = fileBytes;
    }
    std::string listing;
    std::string code;
    if (const std::optional<std::string> failure = roundTrip(source.name, input, listing, code))
        return {*failure};
    if (target.wanted && (target.path.empty() || !writeListingFile(target.path, listing)))
        return {"listing not written"};
    CheckOutcome outcome;
    outcome.identical = code.size() == input.size() &&
                        std::equal(input.begin(), input.end(), code.begin(), [](std::uint8_t a, char b) {
                            return a == static_cast<std::uint8_t>(b);
                        });
    outcome.marked = listing.find(marker) != std::string::npos;
    return outcome;
}

}  // namespace listing
