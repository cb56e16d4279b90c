#include "driver/Driver.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "bytecode/OpcodeTable.h"
#include "classfile/ClassFile.h"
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

// The absolute path that opening `name` reaches: links followed, a last
// link whose target does not exist yet too. Empty when it cannot be told.
std::filesystem::path openedPath(const char* name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(name, error);
    for (int hop = 0; !error && hop < 40; ++hop) {
        std::error_code missing;   // a path that does not exist is no link
        if (!fs::is_symlink(fs::symlink_status(path, missing)))
            break;
        fs::path target = fs::read_symlink(path, error);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    if (!error)
        path = fs::weakly_canonical(path, error);
    return error ? fs::path() : path;
}

// True when `first` and `second` name one file: the same file when both
// exist (links followed), else the same path once links are followed.
bool sameFile(const char* first, const char* second)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(first, error) && fs::exists(second, error))
        return fs::equivalent(first, second, error) && !error;
    const fs::path path = openedPath(first);
    return !path.empty() && path == openedPath(second);
}

std::optional<std::uint64_t> regularFileSize(const char* name)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error))
        return std::nullopt;
    std::uint64_t size = std::filesystem::file_size(name, error);
    if (error)
        return std::nullopt;
    return size;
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
    listingOptions.braced = false;
}

int runPhases(OutputStream& listing, OutputStream& code, const std::string& listingName)
{
    ClassFile classFile;
    try {
        try {
            classFile.read();
        } catch (const FailureMessage& failure) {
            Console::write("Error while parsing: " + failure.text);
            return 1;
        }
        try {
            classFile.print();
            ClassOutput::releaseConsole();
            if (!listing.flush())
                throw FailureMessage{"cannot write " + listingName};
        } catch (const FailureMessage& failure) {
            Console::write("Error while printing: " + failure.text);
            return 1;
        }
        try {
            classFile.dump();
            if (!code.close())
                throw FailureMessage{std::string("cannot write ") + codeFileName};
        } catch (const FailureMessage& failure) {
            Console::write("Error while generating code: " + failure.text);
            return 1;
        }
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

int runTumbex(int argc, const char* const argv[])
{
    OutputStream standardOutput(stdout, false);
    Console::setStream(&standardOutput);
    writeBanner();

    int next = 1;
    listingOptions.braced = !(argc > 1 && argv[1][0] == '-');
    if (!listingOptions.braced)
        next = 2;
    if (next >= argc) {
        Console::write("Usage: Tumbex infile {outfile}\n");
        standardOutput.flush();
        return 1;
    }
    const char* inputName = argv[next];
    const char* listingName = next + 1 < argc ? argv[next + 1] : nullptr;

    int status = 1;
    std::FILE* input = std::fopen(inputName, "rb");
    if (!input) {
        openFailure(inputName, " as input\n");
    } else {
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
        const std::string listingDescription =
            listingName ? std::string(listingName) : std::string("standard output");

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
        std::fclose(input);
        bool listingClosed = namedListing ? namedListing->close() : standardOutput.flush();
        if (!listingClosed && listingOpen) {
            Console::write("Error while printing: cannot write " + listingDescription);
            status = 1;
        }
    }
    standardOutput.flush();
    Console::reset();
    return status;
}

MemoryRun runInMemory(std::span<const std::uint8_t> input, bool braced)
{
    MemoryRun run;
    resetProcessState();
    {
        OutputStream listing(&run.listing);
        OutputStream console(&run.console);
        OutputStream code(&run.code);
        Console::setStream(&console);
        listingOptions.braced = braced;
        ClassInput::setMemory(input.data(), input.size());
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
