#include "run/Phases.h"

#include <new>
#include <string_view>
#include <vector>

#include "classfile/ClassFile.h"
#include "classfile/PageLines.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/OutputStream.h"

namespace {
// The end test: the input ends with the class, and the listing with its end
// line (a document with its end); what follows the class otherwise.
bool atEndOfClass(ClassInput& in, ClassOutput& out, PhaseCommand& command)
{
    const std::uint32_t end = in.bytesRead();
    if (in.current()) {
        // The current reading lists what follows the class, raw, so that the
        // listing holds every byte of the input.
        std::vector<std::uint8_t> rest;
        in.readRest(rest);
        if (!rest.empty()) {
            if (out.options().json())
                page::jsonBytesAfterClass(out, rest, end);
            else
                page::bytesAfterClass(out, rest);
            command.notAtEnd(in, end);
            return false;
        }
    } else if (!in.atEnd()) {
        command.notAtEnd(in, end);
        return false;
    }
    if (out.options().json())
        out.json().endDocument();
    else
        out.printString("/* --- END --- */");
    return true;
}
}  // namespace

bool runClassPhases(ClassFile& classFile, ClassInput& in, ClassOutput& out, PhaseCommand& command)
{
    using Phase = PhaseCommand::Phase;
    // Console texts held back while a listing line was under way, such as
    // the message of a phase that failed in the middle of one, come out
    // however the phases end.
    // A JSON document begun is ended however the phases end, so that it
    // stays valid JSON.
    struct ReleaseHeldConsole {
        ClassOutput& out;
        ~ReleaseHeldConsole()
        {
            if (out.options().json() && out.json().inDocument())
                out.json().endDocument();
            out.releaseConsole();
        }
    } releaseHeldConsole{out};
    if (!command.runPhase(Phase::Read, [&] { classFile.read(in); }))
        return false;
    command.beforeListing();
    const bool listed = command.runPhase(Phase::List, [&] {
        classFile.print(out);
        out.releaseConsole();   // before the listing's last flush
        command.endListing();
    });
    command.afterListing();
    if (!listed)
        return false;
    CodeSink* sink = nullptr;
    if (!command.openCode(sink))
        return false;
    if (sink) {
        const bool written = command.runPhase(Phase::WriteBack, [&] {
            classFile.dump(*sink);
            command.endCode();
        });
        command.closeCode(written);
        if (!written)
            return false;
    }
    return atEndOfClass(in, out, command);
}

namespace {
// Tumbex's terms: a failure ends its phase with its text after the phase's
// prefix, an allocation that cannot be made as "not enough memory".
class TumbexPhases final : public PhaseCommand {
public:
    TumbexPhases(Console& console, OutputStream& listing, OutputStream& code, const std::string& listingName)
        : console_(console), listing_(listing), code_(code), sink_(code, console), listingName_(listingName)
    {
    }

    bool runPhase(Phase phase, const std::function<void()>& body) override
    {
        const std::string_view prefix = phase == Phase::Read   ? "Error while parsing: "
                                        : phase == Phase::List ? "Error while printing: "
                                                               : "Error while generating code: ";
        try {
            body();
            return true;
        } catch (const FailureMessage& failure) {
            console_.write(std::string(prefix) + failure.text);
        } catch (const std::bad_alloc&) {
            console_.write(std::string(prefix) + "not enough memory");
        }
        return false;
    }
    void endListing() override
    {
        if (!listing_.flush())
            throw FailureMessage{"cannot write " + listingName_};
    }
    bool openCode(CodeSink*& sink) override
    {
        sink = &sink_;
        return true;
    }
    void endCode() override
    {
        if (!code_.close())
            throw FailureMessage{std::string("cannot write ") + codeFileName};
    }
    void notAtEnd(const ClassInput&, std::uint32_t) override { console_.write("Error: full file not read\n"); }

private:
    Console& console_;
    OutputStream& listing_;
    OutputStream& code_;
    CodeSink sink_;
    const std::string& listingName_;
};
}  // namespace

int runPhases(ClassInput& in, ClassOutput& out, OutputStream& listing, OutputStream& code,
              const std::string& listingName)
{
    TumbexPhases command(in.console(), listing, code, listingName);
    ClassFile classFile;
    try {
        return runClassPhases(classFile, in, out, command) ? 0 : 1;
    } catch (const FatalStop& stop) {
        return stop.status;
    }
}

namespace {
// One run with the listing, the console and the code file kept apart in
// memory; `installInput` sets up the reader.
template <class InstallInput>
MemoryRun runKeptInMemory(bool braced, Reading reading, InstallInput installInput,
                          OutputFormat format = OutputFormat::Listing)
{
    MemoryRun run;
    {
        OutputStream listing(&run.listing);
        OutputStream consoleStream(&run.console);
        OutputStream code(&run.code);
        Console console(&consoleStream);
        ClassInput input(console, reading);
        installInput(input);
        ClassOutput classOutput(listing, ListingOptions{braced, reading, format}, console);
        run.status = runPhases(input, classOutput, listing, code, "listing");
        listing.flush();
        consoleStream.flush();
        code.flush();
    }
    return run;
}
}

MemoryRun runInMemory(std::span<const std::uint8_t> input, bool braced, Reading reading, OutputFormat format)
{
    return runKeptInMemory(
        braced, reading, [&](ClassInput& in) { in.setMemory(input.data(), input.size()); }, format);
}

MemoryRun runOnFile(std::FILE* input, std::optional<std::uint64_t> size, bool braced, Reading reading)
{
    return runKeptInMemory(braced, reading, [&](ClassInput& in) { in.setFile(input, size); });
}
