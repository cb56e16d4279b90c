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

#include <fcntl.h>
#include <unistd.h>

#include "classfile/ClassFile.h"
#include "constpool/ConstantPool.h"
#include "driver/ListingOptions.h"
#include "driver/OutputFiles.h"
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

constexpr std::uint32_t classMagic = 0xCAFEBABE;

// In the current reading, a class whose first four bytes are not the magic
// of class files is told once, before any other fault of its read; true
// then. The class is still listed: damaged classes are listed on purpose.
bool toldForeignMagic(const std::string& name, const ClassFile& classFile)
{
    // Fewer than four bytes read: the read failed on the magic itself.
    if (!listingOptions.current() || ClassInput::bytesRead() < 4 || classFile.magic == classMagic)
        return false;
    char magic[16];
    std::snprintf(magic, sizeof magic, "0x%08X", static_cast<unsigned>(classFile.magic));
    message(name, std::string("not a class file: its magic is ") + magic + ", expected 0xCAFEBABE (at offset 0x0000)");
    return true;
}

// The read phase of one class; `foreign` tells whether its magic was told.
bool readClass(const std::string& name, ClassFile& classFile, bool& foreign, std::string* kind = nullptr)
{
    return runPhase(
        name,
        [&] {
            try {
                classFile.read();
            } catch (...) {
                foreign = toldForeignMagic(name, classFile);
                throw;
            }
            foreign = toldForeignMagic(name, classFile);
        },
        kind);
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
// the class has been read. A class only partly written is of no use: it
// never takes the place of what was at the name.
bool writeBack(const std::string& name, const ClassFile& classFile, const RunStreams& streams)
{
    OutputFile file(streams.writeBackName);
    if (!file.opened())
        return false;
    ClassOutput::setCode(&file.stream());
    const bool dumped = runPhase(name, [&] { classFile.dump(); });
    ClassOutput::setCode(nullptr);
    if (dumped) {
        file.finish();
    } else {
        file.stream().flush();
        endIfFailed(file.stream(), streams.writeBackName);
    }
    return dumped;
}

// Reads the class, lists it and writes it back, all in memory, and compares
// what comes back with its bytes. Returns the kind of failure, or nothing.
std::optional<std::string> roundTrip(const std::string& name, std::span<const std::uint8_t> input, std::string& listing,
                                     std::string& code, bool& foreign)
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
        ok = readClass(name, classFile, foreign, &kind) &&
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
bool writeListingFile(const ListingTarget& target, const std::string& listing, const std::string& name)
{
    OutputFile file(target.folder, target.inside, target.path, name);
    if (!file.opened())
        return false;
    file.stream().write(listing);
    file.finish();
    return true;
}
}  // namespace

// A message about `file`, on the console of the run.
void message(std::string_view file, std::string_view text)
{
    Console::setLinePrefix(messagePrefix(file));
    Console::write(text);
}

std::string OutputFailed::text() const
{
    return error != 0 ? std::string("cannot write: ") + std::strerror(error) : std::string("cannot write");
}

void endIfFailed(const OutputStream& stream, const std::string& name)
{
    if (stream.failed())
        throw OutputFailed{name, stream.error()};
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
    bool foreign = false;
    if (readClass(name, classFile, foreign)) {
        if (streams.headings)
            writeHeading(streams, name);
        streams.listed = true;
        const bool printed = runPhase(name, [&] {
            classFile.print();
            ClassOutput::releaseConsole();
            streams.listing.flush();
        });
        endIfFailed(streams.listing, streams.listingName);
        const bool written = printed && (streams.writeBackName.empty() || writeBack(name, classFile, streams));
        if (written && endsWhereTheClassEnds(name) && !foreign)
            status = 0;
    }
    ClassOutput::releaseConsole();
    ClassInput::reset();
    ClassOutput::reset();
    return status;
}

// The class listed into its own file below the output folder.
int listIntoFile(const ClassSource& source, const ListingTarget& target, const std::string& writeBackName)
{
    OutputFile file(target.folder, target.inside, target.path, source.name);
    if (!file.opened())
        return 1;
    RunStreams own{file.stream(), target.path, writeBackName};
    const int status = listClass(source, own);
    file.finish();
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
    bool foreign = false;
    const std::string notAClass = "not a class file";
    if (const std::optional<std::string> failure = roundTrip(source.name, input, listing, code, foreign))
        return {foreign ? notAClass : *failure};
    if (target.wanted && (target.path.empty() || !writeListingFile(target, listing, source.name)))
        return {"listing not written"};
    if (foreign)
        return {notAClass};
    CheckOutcome outcome;
    outcome.identical = code.size() == input.size() &&
                        std::equal(input.begin(), input.end(), code.begin(), [](std::uint8_t a, char b) {
                            return a == static_cast<std::uint8_t>(b);
                        });
    outcome.marked = listing.find(marker) != std::string::npos;
    return outcome;
}

}  // namespace listing
