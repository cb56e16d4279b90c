/*
 * Runs one listing from the command line to the exit status. runTumbex picks the names out of the
 * arguments, opens the input and prints the banner; runOnInput then opens the listing and the code
 * file and hands both to the phases. Console messages and an unnamed listing share the one
 * standard output stream. Files are compared by identity before they are opened for writing,
 * because opening empties them. The status is 0 only if the phases return 0 and the listing is
 * written out without error.
 */
#include "commands/tumbex/TumbexCommand.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "bytecode/OpcodeRows.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/FileIdentity.h"
#include "io/OutputStream.h"
#include "run/Phases.h"

namespace {
constexpr std::string_view notice = "Lists a Java class file and writes it back byte for byte";

void writeBanner(Console& console)
{
    std::string banner = "\tTumbex - Classfile Reader V1.10\n\t";
    banner += notice;
    banner += "\n\n";
    console.write(banner);
}

std::string boxLine(std::string_view text)
{
    std::string line = "//        ";
    line += text;
    // Pads or cuts to 72 columns, so that with the closing slashes a line is 74 wide like the
    // rule. The prefix takes 10, which leaves 62 for the text.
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

int openFailure(Console& console, std::string_view name, const char* direction)
{
    std::string message = "Cannot open ";
    message += name;
    message += direction;
    console.write(message);
    return 1;
}
}

namespace {
// The files of a run whose input is open: the listing (named, or standard
// output) and the code file, then the phases. Returns the exit status.
int runOnInput(Console& console, ListingOptions options, std::FILE* input, const char* inputName,
               const char* listingName, OutputStream& standardOutput)
{
    // Stays 1 on each path that never reaches the phases.
    int status = 1;
    std::optional<OutputStream> namedListing;
    bool listingOpen = true;
    if (listingName) {
        // Must come before fopen: mode "w" would empty the input, or take the file that the code
        // is about to be written to.
        const bool taken = sameFile(inputName, listingName) || sameFile(codeFileName, listingName);
        std::FILE* file = taken ? nullptr : std::fopen(listingName, "w");
        if (file) {
            namedListing.emplace(file, true);
            writeHeaderBox(*namedListing);
        } else {
            listingOpen = false;
            openFailure(console, listingName, " as output\n");
        }
    }
    OutputStream& listing = namedListing ? *namedListing : standardOutput;
    const std::string listingDescription = listingName ? std::string(listingName) : std::string("standard output");

    if (listingOpen) {
        // The input is still to be read, so it must not be truncated here when it is itself the
        // code file.
        std::FILE* codeFile = sameFile(inputName, codeFileName) ? nullptr : std::fopen(codeFileName, "wb");
        if (!codeFile) {
            openFailure(console, codeFileName, " as output\n");
        } else {
            OutputStream code(codeFile, true);
            ClassInput classInput(console, input, regularFileSize(inputName), options.reading);
            ClassOutput classOutput(listing, options, console);
            if (checkOpcodeTable()) {
                status = runPhases(classInput, classOutput, listing, code, listingDescription);
                // A write error already reported for the listing is not reported twice.
                if (status != 0 && listing.failed())
                    listingOpen = false;
            }
            code.close();
        }
    }
    // Buffered text may fail only now, so this result can still turn a status of 0 into 1. With
    // listingOpen false the failure has had its message already.
    const bool listingClosed = namedListing ? namedListing->close() : standardOutput.flush();
    if (!listingClosed && listingOpen) {
        console.write("Error while printing: cannot write " + listingDescription);
        status = 1;
    }
    return status;
}
}

int runTumbex(int argc, const char* const argv[])
{
    OutputStream standardOutput(stdout, false);
    Console console(&standardOutput);

    ListingOptions options;
    // A first argument that starts with a dash is taken as the option, whatever follows the dash,
    // and moves the names on by one: "-x A.class out" gives braced false, next 2 and out as the
    // listing.
    options.braced = !(argc > 1 && argv[1][0] == '-');
    const int next = options.braced ? 1 : 2;
    if (next >= argc) {
        writeBanner(console);
        console.write("Usage: Tumbex infile {outfile}\n");
        standardOutput.flush();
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
        writeBanner(console);
        status = input ? runOnInput(console, options, input, inputName, listingName, standardOutput)
                       : openFailure(console, inputName, " as input\n");
        standardOutput.flush();
    }
    if (input)
        std::fclose(input);
    return status;
}
