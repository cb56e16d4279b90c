#include "commands/list/ClassWork.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "classfile/ClassFile.h"
#include "commands/list/ClassPhases.h"
#include "commands/list/ListingAssembly.h"
#include "run/OutputFiles.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Console.h"
#include "io/OutputStream.h"
#include "run/Phases.h"

// --check of one class: read, listed and written back in memory, what comes
// back compared with what was read.
namespace listing {

namespace {
// --check's terms: the class written back onto the code stream given,
// and bytes after the class a failure of their own kind.
class CheckPhases final : public ListPhases {
public:
    CheckPhases(const ClassInput& in, const std::string& name, const ClassFile& classFile, OutputStream& codeOut)
        : ListPhases(in, name, classFile), codeOut_(codeOut), sink_(codeOut, in.console())
    {
    }

    bool openCode(CodeSink*& sink) override
    {
        sink = &sink_;
        return true;
    }
    void endCode() override { codeOut_.flush(); }
    void notAtEnd(const ClassInput& in, std::uint32_t end) override
    {
        ListPhases::notAtEnd(in, end);
        kind = "bytes after the end";
    }

private:
    OutputStream& codeOut_;
    CodeSink sink_;
};

// Reads the class, lists it onto `listingOut` and writes it back onto
// `codeOut`. Returns the kind of failure, or nothing.
std::optional<std::string> roundTrip(const ClassContext& context, const std::string& name,
                                     std::span<const std::uint8_t> input, OutputStream& listingOut,
                                     OutputStream& codeOut, bool& foreign)
{
    context.console.setLinePrefix(messagePrefix(context.console, name));
    context.console.clearReports();
    std::string kind;
    bool ok = false;
    {
        ClassFile classFile;
        ClassInput classInput(context.console, context.options.reading);
        classInput.setMemory(input.data(), input.size());
        ClassOutput classOutput(listingOut, context.options, context.console);
        CheckPhases phases(classInput, name, classFile, codeOut);
        ok = runClassPhases(classFile, classInput, classOutput, phases);
        foreign = phases.foreign;
        kind = phases.kind;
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

CheckOutcome checkBytes(const ClassContext& context, const ClassSource& source, const ListingTarget& target,
                        std::span<const std::uint8_t> input)
{
    // Neither the listing nor the class written back is kept: the one is
    // scanned for marks on its way to its file, if any, and to the
    // assembler, and the other compared with the input as it is made.
    std::optional<OutputFile> file;
    if (target.wanted && !target.path.empty())
        file.emplace(context.console, target.folder, target.inside, target.path, source.name);
    OutputStream* const listingFile = file && file->opened() ? &file->stream() : nullptr;
    MarkScan marks;
    SameBytes same(input);
    std::optional<ListingAssembly> assembly;
    if (context.options.current())
        assembly.emplace(input);
    bool foreign = false;
    std::optional<std::string> failure;
    {
        OutputStream listing([&](const char* data, std::size_t size) {
            marks.scan(std::string_view(data, size));
            if (listingFile)
                listingFile->write(data, size);
            if (assembly)
                assembly->feed(data, size);
        });
        OutputStream code([&](const char* data, std::size_t size) { same.compare(data, size); });
        failure = roundTrip(context, source.name, input, listing, code, foreign);
        // A listing still whole in the stream's buffer, as most are, is
        // assembled from there rather than copied first.
        // Nothing is assembled of a class that was not read whole.
        if (failure || foreign)
            assembly.reset();
        if (assembly && assembly->fedNothing())
            assembly->assembleWhole(listing.unsent());
        listing.flush();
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
    if (assembly) {
        outcome.assembly = assembly->finish();
        outcome.assembled = outcome.assembly.empty();
    }
    return outcome;
}

CheckOutcome checkWhole(const ClassContext& context, const ClassSource& source, const ListingTarget& target)
{
    std::vector<std::uint8_t> fileBytes;
    std::span<const std::uint8_t> input = source.bytes;
    if (source.file) {
        if (refusedAsTooLarge(context.console, source) || !readClassFile(context.console, source, fileBytes))
            return {"unreadable"};
        input = fileBytes;
    }
    CheckOutcome outcome = checkBytes(context, source, target, input);
    if (context.digests)
        outcome.digest = digestOf(input);
    return outcome;
}
}  // namespace

CheckOutcome checkClass(const ClassContext& context, const ClassSource& source, const ListingTarget& target)
{
    try {
        return checkWhole(context, source, target);
    } catch (const std::bad_alloc&) {
        ranOutOfMemory(context.console, source.name);
        return {notEnoughMemory};
    }
}

}  // namespace listing
