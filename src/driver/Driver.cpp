#include "driver/Driver.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string_view>

#include "bytecode/OpcodeTable.h"
#include "classfile/ClassFile.h"
#include "driver/FileIdentity.h"
#include "driver/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/OutputStream.h"

namespace {
constexpr std::string_view notice = "Lists a Java class file and writes it back byte for byte";
constexpr const char* codeFileName = "Plim.plim";

void writeBanner()
{
    std::string banner = "\tTumbex - Classfile Reader V1.10\n\t";
    banner += notice;
    banner += "\n\n";
    Console::write(banner);
}

std::string boxLine(std::string_view text)
{
    std::string line = "//        ";
    line += text;
    line.resize(72, ' ');
    line += "//\n";
    return line;
}

void writeHeaderBox(OutputStream& listing)
{
    const std::string rule = std::string(74, '/') + "\n";
    listing.write(rule);
    listing.write(boxLine("Tumbex - Classfile Reader V1.00"));
    listing.write(boxLine(notice));
    listing.write(rule);
}

int openFailure(std::string_view name, const char* direction)
{
    std::string message = "Cannot open ";
    message += name;
    message += direction;
    Console::write(message);
    return 1;
}
}

void resetProcessState()
{
    ClassInput::reset();
    ClassOutput::reset();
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

int runPhases(OutputStream& listing, OutputStream& code, const std::string& listingName)
{
    // Console texts held back while a listing line was under way, such as
    // the message of a phase that failed in the middle of one, come out
    // however the phases end.
    struct ReleaseHeldConsole {
        ~ReleaseHeldConsole() { ClassOutput::releaseConsole(); }
    } releaseHeldConsole;
    ClassFile classFile;
    try {
        if (!runPhase("Error while parsing: ", [&] { classFile.read(); }))
            return 1;
        const bool printed = runPhase("Error while printing: ", [&] {
            classFile.print();
            ClassOutput::releaseConsole();   // before the listing's last flush
            if (!listing.flush())
                throw FailureMessage{"cannot write " + listingName};
        });
        if (!printed)
            return 1;
        const bool dumped = runPhase("Error while generating code: ", [&] {
            classFile.dump();
            if (!code.close())
                throw FailureMessage{std::string("cannot write ") + codeFileName};
        });
        if (!dumped)
            return 1;
    } catch (const FatalStop& stop) {
        return stop.status;
    }
    if (!ClassInput::atEnd()) {
        Console::write("Error: full file not read\n");
        return 1;
    }
    ClassOutput::printString("/* --- END --- */");
    return 0;
}

namespace {
// The files of a run whose input is open: the listing (named, or standard
// output) and the code file, then the phases. Returns the exit status.
int runOnInput(std::FILE* input, const char* inputName, const char* listingName, OutputStream& standardOutput)
{
    int status = 1;
    std::optional<OutputStream> namedListing;
    bool listingOpen = true;
    if (listingName) {
        const bool taken = sameFile(inputName, listingName) || sameFile(codeFileName, listingName);
        std::FILE* file = taken ? nullptr : std::fopen(listingName, "w");
        if (file) {
            namedListing.emplace(file, true);
            writeHeaderBox(*namedListing);
        } else {
            listingOpen = false;
            openFailure(listingName, " as output\n");
        }
    }
    OutputStream& listing = namedListing ? *namedListing : standardOutput;
    const std::string listingDescription = listingName ? std::string(listingName) : std::string("standard output");

    if (listingOpen) {
        std::FILE* codeFile = sameFile(inputName, codeFileName) ? nullptr : std::fopen(codeFileName, "wb");
        if (!codeFile) {
            openFailure(codeFileName, " as output\n");
        } else {
            OutputStream code(codeFile, true);
            ClassInput classInput(input, regularFileSize(inputName));
            ClassOutput classOutput(&listing);
            ClassOutput::setCode(&code);
            if (checkOpcodeTable()) {
                status = runPhases(listing, code, listingDescription);
                // A write error already reported for the listing is not reported twice.
                if (status != 0 && listing.failed())
                    listingOpen = false;
            }
            code.close();
            ClassInput::reset();
            ClassOutput::reset();
        }
    }
    const bool listingClosed = namedListing ? namedListing->close() : standardOutput.flush();
    if (!listingClosed && listingOpen) {
        Console::write("Error while printing: cannot write " + listingDescription);
        status = 1;
    }
    return status;
}
}

int runTumbex(int argc, const char* const argv[])
{
    OutputStream standardOutput(stdout, false);
    Console::setStream(&standardOutput);

    listingOptions.braced = !(argc > 1 && argv[1][0] == '-');
    const int next = listingOptions.braced ? 1 : 2;
    if (next >= argc) {
        writeBanner();
        Console::write("Usage: Tumbex infile {outfile}\n");
        standardOutput.flush();
        Console::reset();
        return 1;
    }
    const char* inputName = argv[next];
    const char* listingName = next + 1 < argc ? argv[next + 1] : nullptr;

    int status = 1;
    std::FILE* input = std::fopen(inputName, "rb");
    if (input && standardOutputIs(inputName)) {
        // Standard output is the input file itself: nothing may be written
        // to it, and so the console cannot carry the message either.
        std::fputs("Cannot open standard output as output\n", stderr);
    } else {
        writeBanner();
        status = input ? runOnInput(input, inputName, listingName, standardOutput)
                       : openFailure(inputName, " as input\n");
        standardOutput.flush();
    }
    if (input)
        std::fclose(input);
    Console::reset();
    return status;
}

namespace {
// One run with the listing, the console and the code file kept apart in
// memory; `installInput` sets up ClassInput once the state is reset.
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
        installInput();
        ClassOutput classOutput(&listing);
        ClassOutput::setCode(&code);
        run.status = runPhases(listing, code, "listing");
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
    return runKeptInMemory(braced, reading, [&] { ClassInput::setMemory(input.data(), input.size()); });
}

MemoryRun runOnFile(std::FILE* input, std::optional<std::uint64_t> size, bool braced, Reading reading)
{
    return runKeptInMemory(braced, reading, [&] { ClassInput::setFile(input, size); });
}
