#include "run/Phases.h"

#include <new>
#include <string_view>

#include "classfile/ClassFile.h"
#include "constpool/ConstantPool.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/OutputStream.h"

void resetProcessState()
{
    Console::reset();
    listingOptions = ListingOptions{};
}

namespace {
// Runs one phase. A failure message, or an allocation that cannot be made,
// ends it with its text after the phase's prefix; false then.
template <class Phase>
bool runPhase(std::string_view prefix, Phase phase)
{
    try {
        phase();
        return true;
    } catch (const FailureMessage& failure) {
        Console::write(std::string(prefix) + failure.text);
    } catch (const std::bad_alloc&) {
        Console::write(std::string(prefix) + "not enough memory");
    }
    return false;
}
}

int runPhases(ClassInput& in, ClassOutput& out, OutputStream& listing, OutputStream& code,
              const std::string& listingName)
{
    // Console texts held back while a listing line was under way, such as
    // the message of a phase that failed in the middle of one, come out
    // however the phases end.
    struct ReleaseHeldConsole {
        ClassOutput& out;
        ~ReleaseHeldConsole() { out.releaseConsole(); }
    } releaseHeldConsole{out};
    const ReportedInput reported(in);
    CodeSink sink(code);
    ClassFile classFile;
    try {
        if (!runPhase("Error while parsing: ", [&] { classFile.read(in); }))
            return 1;
        const bool printed = runPhase("Error while printing: ", [&] {
            classFile.print(out);
            out.releaseConsole();   // before the listing's last flush
            if (!listing.flush())
                throw FailureMessage{"cannot write " + listingName};
        });
        if (!printed)
            return 1;
        const bool dumped = runPhase("Error while generating code: ", [&] {
            classFile.dump(sink);
            if (!code.close())
                throw FailureMessage{std::string("cannot write ") + codeFileName};
        });
        if (!dumped)
            return 1;
    } catch (const FatalStop& stop) {
        return stop.status;
    }
    if (!in.atEnd()) {
        Console::write("Error: full file not read\n");
        return 1;
    }
    out.printString("/* --- END --- */");
    return 0;
}

namespace {
// One run with the listing, the console and the code file kept apart in
// memory; `installInput` sets up the reader once the state is reset.
template <class InstallInput>
MemoryRun runKeptInMemory(bool braced, Reading reading, InstallInput installInput)
{
    MemoryRun run;
    resetProcessState();
    {
        OutputStream listing(&run.listing);
        OutputStream console(&run.console);
        OutputStream code(&run.code);
        Console::setStream(&console);
        listingOptions.braced = braced;
        listingOptions.reading = reading;
        ClassInput input(reading);
        installInput(input);
        ClassOutput classOutput(&listing, listingOptions);
        run.status = runPhases(input, classOutput, listing, code, "listing");
        listing.flush();
        console.flush();
        code.flush();
    }
    resetProcessState();
    return run;
}
}

MemoryRun runInMemory(std::span<const std::uint8_t> input, bool braced, Reading reading)
{
    return runKeptInMemory(braced, reading, [&](ClassInput& in) { in.setMemory(input.data(), input.size()); });
}

MemoryRun runOnFile(std::FILE* input, std::optional<std::uint64_t> size, bool braced, Reading reading)
{
    return runKeptInMemory(braced, reading, [&](ClassInput& in) { in.setFile(input, size); });
}
