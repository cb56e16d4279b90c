#include "commands/asm/AsmCommand.h"

#include <cerrno>
#include <cstring>

#include "assemble/ClassAssembly.h"
#include "commands/asm/AsmOutputs.h"
#include "commands/asm/ListedClasses.h"
#include "io/Console.h"
#include "io/FileIdentity.h"
#include "io/OutputStream.h"
#include "run/ClassSources.h"
#include "run/Messages.h"

namespace {
constexpr std::string_view programName = "tumbex-asm";

// A listing's text, read whole; false, told, when it cannot be.
bool readListing(Console& console, const std::string& path, const std::string& name, std::vector<std::uint8_t>& text)
{
    const bool standardInput = path == "-";
    std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) {
        listing::message(console, name, std::string("cannot open: ") + std::strerror(errno));
        return false;
    }
    // A file's size known, its bytes go to room made once.
    if (const std::optional<std::uint64_t> size = regularFileSize(file); size && *size < (std::uint64_t{1} << 40))
        text.reserve(static_cast<std::size_t>(*size));
    const WholeRead read = readWhole(
        [file](std::uint8_t* room, std::size_t size) -> std::int64_t {
            const std::size_t got = std::fread(room, 1, size, file);
            return got == 0 && std::ferror(file) ? -1 : static_cast<std::int64_t>(got);
        },
        text, std::uint64_t{1} << 40);
    const int error = errno;
    if (!standardInput)
        std::fclose(file);
    if (read != WholeRead::Done) {
        listing::message(console, name, std::string("cannot read it: ") + std::strerror(error));
        return false;
    }
    return true;
}

// "LISTING:LINE:COLUMN", the column left out where the fault is the
// line's as a whole.
std::string placeOf(const std::string& name, const assemble::TextFault& fault)
{
    std::string place = name;
    place += ':';
    place += std::to_string(fault.line);
    if (fault.column != 0) {
        place += ':';
        place += std::to_string(fault.column);
    }
    return place;
}

// The classes of one listing, assembled; false when any could not be, each
// fault told.
bool assembleListing(Console& console, const std::string& file, const assemble::AssemblyOptions& options,
                     std::vector<MadeClass>& classes)
{
    const std::string name = file == "-" ? "standard input" : file;
    std::vector<std::uint8_t> bytes;
    if (!readListing(console, file, name, bytes))
        return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::vector<assemble::TextLine> lines = assemble::splitLines(text);
    bool assembled = true;
    for (const ListedClass& listed : listedClasses(lines)) {
        // Classes may follow one another under one heading, each up to its
        // end line.
        assemble::ListingLines taken(listed.lines);
        try {
            do
                classes.push_back({name, std::string(listed.heading), assemble::assembleClass(taken, options)});
            while (!taken.atEnd());
        } catch (const assemble::TextFault& fault) {
            listing::message(console, placeOf(name, fault), fault.what);
            assembled = false;
        }
    }
    return assembled;
}

// -o: the one class, once every listing assembled.
bool writeOne(Console& console, const AsmRequest& request, const std::vector<MadeClass>& classes, std::FILE* out)
{
    if (classes.size() == 1)
        return writeClassTo(console, request.output, classes.front(), out);
    listing::message(console, request.output == "-" ? "standard output" : request.output,
                     classes.empty() ? "the listings hold no class; nothing written"
                                     : "the listings hold " + std::to_string(classes.size()) +
                                           " classes, and -o takes one; nothing written");
    return false;
}

bool outputIsAListing(Console& console, const AsmRequest& request)
{
    if (request.output.empty() || request.output == "-")
        return false;
    for (const std::string& name : request.listings)
        if (name != "-" && sameFile(name.c_str(), request.output.c_str())) {
            listing::message(console, request.output, "it is the listing " + name + "; not written");
            return true;
        }
    return false;
}
}  // namespace

int asmUsageError(std::FILE* errors, const std::string& text)
{
    return listing::usageError(errors, programName, text);
}

int runAsm(const AsmRequest& request, std::FILE* out, std::FILE* errors)
{
    OutputStream errorStream(errors, false);
    Console console(&errorStream);
    console.setProgram(programName);
    if (outputIsAListing(console, request)) {
        errorStream.flush();
        return 1;
    }
    std::vector<MadeClass> classes;
    bool assembled = true;
    const assemble::AssemblyOptions options{request.recount};
    for (const std::string& name : request.listings)
        assembled = assembleListing(console, name, options, classes) && assembled;
    bool written = assembled;
    if (!request.outputDir.empty()) {
        // Each class that assembled is written, whatever became of the others.
        ClassFolder folder(request.outputDir, request.listings);
        for (const MadeClass& made : classes)
            written = folder.write(console, made) && written;
    } else if (assembled) {
        written = writeOne(console, request, classes, out);
    }
    errorStream.flush();
    return written ? 0 : 1;
}
