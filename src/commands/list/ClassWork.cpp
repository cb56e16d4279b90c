#include "commands/list/ClassWork.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "classfile/ClassFile.h"
#include "commands/list/OutputFiles.h"
#include "constpool/ConstantPool.h"
#include "core/ListingOptions.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/OutputStream.h"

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
    message(name, "not a class file: its magic is 0x" + text::upperHex(classFile.magic, 8) +
                      ", expected 0xCAFEBABE (at offset 0x0000)");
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

// Reads the class, lists it onto `listingOut` and writes it back onto
// `codeOut`. Returns the kind of failure, or nothing.
std::optional<std::string> roundTrip(const std::string& name, std::span<const std::uint8_t> input,
                                     OutputStream& listingOut, OutputStream& codeOut, bool& foreign)
{
    Console::setLinePrefix(messagePrefix(name));
    Console::clearReports();
    std::string kind;
    bool ok = false;
    {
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

// Looks for the marker in a listing as it goes by, a run of bytes at a
// time, so that the listing need not be kept: a marker split between two
// runs is found too.
class MarkScan {
public:
    void scan(std::string_view bytes)
    {
        if (found_)
            return;
        const std::size_t joined = std::min(bytes.size(), marker.size() - 1);
        tail_.append(bytes.substr(0, joined));
        found_ = tail_.find(marker) != std::string::npos || bytes.find(marker) != std::string_view::npos;
        if (bytes.size() >= marker.size() - 1)
            tail_.assign(bytes.substr(bytes.size() - (marker.size() - 1)));
        else if (tail_.size() > marker.size() - 1)
            tail_.erase(0, tail_.size() - (marker.size() - 1));
    }
    bool found() const { return found_; }

private:
    std::string tail_;   // the last bytes of the runs so far, fewer than the marker's
    bool found_ = false;
};

// Compares the bytes written back, a run at a time, with those read.
class SameBytes {
public:
    explicit SameBytes(std::span<const std::uint8_t> expected) : expected_(expected) {}
    void compare(const char* data, std::size_t size)
    {
        same_ = same_ && size <= expected_.size() - at_ && std::memcmp(expected_.data() + at_, data, size) == 0;
        at_ += same_ ? size : 0;
    }
    bool identical() const { return same_ && at_ == expected_.size(); }

private:
    std::span<const std::uint8_t> expected_;
    std::size_t at_ = 0;
    bool same_ = true;
};

// A class too large to be read, told before any of it is: a file's size is
// known before it is read.
bool refusedAsTooLarge(const ClassSource& source)
{
    if (!source.file || !source.size || *source.size <= largestEntry)
        return false;
    message(source.name, "its size of " + std::to_string(*source.size) +
                             " bytes is more than a class can be (256 MiB); not read");
    return true;
}

// The bytes of a class file read whole, at most largestEntry of them.
bool readClassFile(const ClassSource& source, std::vector<std::uint8_t>& bytes)
{
    switch (readWholeFile(source.file, bytes)) {
    case WholeRead::Done:
        return true;
    case WholeRead::TooLarge:
        message(source.name, "it holds more than a class can be (256 MiB); not read");
        return false;
    case WholeRead::Failed:
        break;
    }
    message(source.name, "cannot read it whole (read error, or more than 256 MiB)");
    return false;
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

namespace {
constexpr const char* notEnoughMemory = "not enough memory";

// What is left of a class that ran out of memory outside its phases (its
// bytes read whole, its buffers): told as a phase's would be.
void ranOutOfMemory(const std::string& name)
{
    ClassOutput::releaseConsole();
    ClassInput::reset();
    ClassOutput::reset();
    message(name, notEnoughMemory);
}

// Reads, lists and perhaps writes back the class open on `input`. Returns
// the file's exit status.
int listWhole(const ClassSource& source, RunStreams& streams)
{
    const std::string& name = source.name;
    if (refusedAsTooLarge(source))
        return 1;
    // A stream of unknown size (a pipe, a device) is read whole first, so
    // that the cap on a class holds for it as for a file of known size.
    std::vector<std::uint8_t> streamed;
    const bool fromStream = source.file && !source.size;
    if (fromStream && !readClassFile(source, streamed))
        return 1;
    Console::setLinePrefix(messagePrefix(name));
    Console::clearReports();
    OutputStream discard;
    ClassFile classFile;
    ClassInput classInput(fromStream ? nullptr : source.file, source.size);
    if (!source.file)
        ClassInput::setMemory(source.bytes.data(), source.bytes.size());
    else if (fromStream)
        ClassInput::setMemory(streamed.data(), streamed.size());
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

CheckOutcome checkWhole(const ClassSource& source, const ListingTarget& target);
}  // namespace

int listClass(const ClassSource& source, RunStreams& streams)
{
    try {
        return listWhole(source, streams);
    } catch (const std::bad_alloc&) {
        ranOutOfMemory(source.name);
        return 1;
    }
}

CheckOutcome checkClass(const ClassSource& source, const ListingTarget& target)
{
    try {
        return checkWhole(source, target);
    } catch (const std::bad_alloc&) {
        ranOutOfMemory(source.name);
        return {notEnoughMemory};
    }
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

namespace {
CheckOutcome checkWhole(const ClassSource& source, const ListingTarget& target)
{
    std::vector<std::uint8_t> fileBytes;
    std::span<const std::uint8_t> input = source.bytes;
    if (source.file) {
        if (refusedAsTooLarge(source) || !readClassFile(source, fileBytes))
            return {"unreadable"};
        input = fileBytes;
    }
    // Neither the listing nor the class written back is kept: the one is
    // scanned for marks on its way to its file, if any, and the other
    // compared with the input as it is made.
    std::optional<OutputFile> file;
    if (target.wanted && !target.path.empty())
        file.emplace(target.folder, target.inside, target.path, source.name);
    OutputStream* const listingFile = file && file->opened() ? &file->stream() : nullptr;
    MarkScan marks;
    SameBytes same(input);
    bool foreign = false;
    std::optional<std::string> failure;
    {
        OutputStream listing([&](const char* data, std::size_t size) {
            marks.scan(std::string_view(data, size));
            if (listingFile)
                listingFile->write(data, size);
        });
        OutputStream code([&](const char* data, std::size_t size) { same.compare(data, size); });
        failure = roundTrip(source.name, input, listing, code, foreign);
    }
    const std::string notAClass = "not a class file";
    if (failure)
        return {foreign ? notAClass : *failure};
    if (target.wanted && !listingFile)
        return {"listing not written"};
    if (listingFile)
        file->finish();
    if (foreign)
        return {notAClass};
    CheckOutcome outcome;
    outcome.identical = same.identical();
    outcome.marked = marks.found();
    return outcome;
}
}  // namespace

}  // namespace listing
