#include "commands/asm/AsmCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "assemble/ClassAssembly.h"
#include "commands/asm/AsmOutputs.h"
#include "io/Console.h"
#include "io/FileIdentity.h"
#include "io/OutputStream.h"
#include "run/Messages.h"

namespace {
constexpr std::string_view programName = "tumbex-asm";
// What becomes of each class assembled.
using ClassTaker = std::function<void(MadeClass&&)>;

// A listing file read as its lines are taken.
class FileText final : public assemble::TextSource {
public:
    explicit FileText(std::FILE* file) : file_(file) {}
    std::size_t read(char* room, std::size_t size) override
    {
        const std::size_t got = std::fread(room, 1, size, file_);
        if (got == 0 && std::ferror(file_) && error_ == 0)
            error_ = errno != 0 ? errno : EIO;
        return got;
    }
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    std::FILE* file_;
    int error_ = 0;
};

// The classes of one part of a listing, each up to its end line; false,
// told, at the first that cannot be assembled.
bool assemblePart(Console& console, const std::string& name, const std::string& heading,
                  assemble::ListingLines& lines, const assemble::AssemblyOptions& options, const ClassTaker& take)
{
    try {
        // A part under a heading holds a class at least.
        if (!heading.empty() || !lines.atEnd())
            do
                take({name, heading, assemble::assembleClass(lines, options)});
            while (!lines.atEnd());
        return true;
    } catch (const assemble::TextFault& fault) {
        listing::message(console, name + ":" + assemble::placeOf(fault), fault.what);
        return false;
    }
}

// The classes of one listing, assembled; false when any could not be, each
// fault told.
bool assembleListing(Console& console, const std::string& file, const assemble::AssemblyOptions& options,
                     const ClassTaker& take)
{
    const std::string name = file == "-" ? "standard input" : file;
    const bool standardInput = file == "-";
    std::FILE* stream = standardInput ? stdin : std::fopen(file.c_str(), "rb");
    if (!stream) {
        listing::message(console, name, std::string("cannot open: ") + std::strerror(errno));
        return false;
    }
    FileText text(stream);
    assemble::ListingLines lines(text);
    bool assembled = true;
    std::string heading;
    for (;;) {
        assembled = assemblePart(console, name, heading, lines, options, take) && assembled;
        std::optional<std::string> next = text.failed() ? std::nullopt : lines.nextPart();
        if (!next)
            break;
        heading = std::move(*next);
    }
    if (text.failed()) {
        listing::message(console, name, std::string("cannot read it: ") + std::strerror(text.error()));
        assembled = false;
    }
    if (!standardInput)
        std::fclose(stream);
    return assembled;
}

// -o: the one class, once every listing assembled.
bool writeOne(Console& console, const AsmRequest& request, std::size_t count, const MadeClass& first, std::FILE* out)
{
    if (count == 1)
        return writeClassTo(console, request.output, first, out);
    listing::message(console, request.output == "-" ? "standard output" : request.output,
                     count == 0 ? "the listings hold no class; nothing written"
                                : "the listings hold " + std::to_string(count) +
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
    bool assembled = true, written = true;
    const assemble::AssemblyOptions options{request.recount};
    // With an output folder each class is written as soon as it is made,
    // whatever becomes of the others; with -o only the first is kept, to be
    // written once every listing is assembled and it is the only one.
    ClassFolder folder(request.outputDir, request.listings);
    std::size_t count = 0;
    MadeClass first;
    const ClassTaker take = [&](MadeClass&& made) {
        if (!request.outputDir.empty())
            written = folder.write(console, made) && written;
        else if (count == 0)
            first = std::move(made);
        ++count;
    };
    for (const std::string& name : request.listings)
        assembled = assembleListing(console, name, options, take) && assembled;
    if (request.outputDir.empty())
        written = assembled && writeOne(console, request, count, first, out);
    errorStream.flush();
    return assembled && written ? 0 : 1;
}
