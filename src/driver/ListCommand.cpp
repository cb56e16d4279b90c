#include "driver/ListCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "classfile/ClassFile.h"
#include "driver/ClassSources.h"
#include "driver/Driver.h"
#include "driver/FileIdentity.h"
#include "driver/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/OutputStream.h"
#include "io/TextFormat.h"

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

// A message about `file`, on the console of the run.
void message(std::string_view file, std::string_view text)
{
    Console::setLinePrefix(messagePrefix(file));
    Console::write(text);
}

// The message of a phase that failed, in the terms of this command.
std::string failureText(const FailureMessage& failure)
{
    if (ClassInput::endReached())
        return "cut short at offset " + text::decimalAndHex(ClassInput::bytesRead(), 2) +
               ": the class needs more bytes than the file holds";
    return failure.text;
}

// Runs one phase of one file; a failure is reported against the file and
// makes the phase return false.
template <class Phase>
bool runPhase(const std::string& file, Phase phase)
{
    try {
        phase();
        return true;
    } catch (const FailureMessage& failure) {
        message(file, failureText(failure));
    } catch (const FatalStop&) {
        // Its console text, prefixed like every message, is already out.
    } catch (const std::bad_alloc&) {
        message(file, "not enough memory");
    }
    return false;
}

// Where the listing of the run goes, and the class written back.
struct RunStreams {
    OutputStream& listing;
    std::string listingName;     // for write errors
    std::string writeBackName;   // empty: nothing is written back
    bool headings = false;       // a heading line before each listing
    bool listed = false;         // anything written to the listing yet
};

void writeHeading(RunStreams& streams, const std::string& file)
{
    // The listing before it ends without a line end.
    if (streams.listed)
        streams.listing.write("\n\n");
    streams.listing.write("==> " + file + " <==\n");
}

std::FILE* openOutput(const std::string& name, const char* mode)
{
    std::FILE* file = std::fopen(name.c_str(), mode);
    if (!file)
        message(name, std::string("cannot open for writing: ") + std::strerror(errno));
    return file;
}

// The class written back to the file named for it, opened only now, once
// the class has been read.
bool writeBack(const std::string& name, const ClassFile& classFile, const RunStreams& streams)
{
    std::FILE* opened = openOutput(streams.writeBackName, "wb");
    if (!opened)
        return false;
    OutputStream file(opened, true);
    ClassOutput::setCode(&file);
    return runPhase(name, [&] {
        classFile.dump();
        if (!file.close())
            throw FailureMessage{"cannot write " + streams.writeBackName};
    });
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
    if (runPhase(name, [&] { classFile.read(); })) {
        if (streams.headings)
            writeHeading(streams, name);
        streams.listed = true;
        const bool printed = runPhase(name, [&] {
            classFile.print();
            ClassOutput::releaseConsole();
            if (!streams.listing.flush())
                throw FailureMessage{"cannot write " + streams.listingName};
        });
        const bool written = printed && (streams.writeBackName.empty() || writeBack(name, classFile, streams));
        if (written) {
            const std::uint32_t end = ClassInput::bytesRead();
            if (!ClassInput::atEnd()) {
                message(name, "bytes after the end of the class, from offset " + text::decimalAndHex(end, 2));
            } else {
                ClassOutput::printString("/* --- END --- */");
                status = 0;
            }
        }
    }
    ClassOutput::releaseConsole();
    ClassInput::reset();
    ClassOutput::reset();
    return status;
}

int listFile(const std::string& file, RunStreams& streams)
{
    int status = 0;
    forEachClass(
        file, [&](const ClassSource& source) { status = std::max(status, listClass(source, streams)); },
        [&](const std::string& name, const std::string& text, bool fault) {
            message(name, text);
            if (fault)
                status = 1;
        });
    return status;
}

// The outputs may be none of the inputs, nor one another: each is refused
// before anything is read or written.
bool outputsAreFree(const ListRequest& request)
{
    const auto taken = [&](const std::string& output, const char* what) {
        for (const std::string& file : request.files) {
            if (file != "-" && sameFile(file.c_str(), output.c_str())) {
                message(output, std::string("refusing to write the ") + what + " over the input " + file);
                return true;
            }
        }
        return false;
    };
    if (!request.output.empty() && taken(request.output, "listing"))
        return false;
    if (!request.writeBack.empty() && taken(request.writeBack, "written-back class"))
        return false;
    if (!request.output.empty() && !request.writeBack.empty() &&
        sameFile(request.output.c_str(), request.writeBack.c_str())) {
        message(request.output, "the listing and the written-back class would be one file");
        return false;
    }
    if (request.output.empty()) {
        for (const std::string& file : request.files) {
            if (file != "-" && standardOutputIs(file.c_str())) {
                message(file, "standard output is this input file; refusing to list over it");
                return false;
            }
        }
    }
    return true;
}

int listAll(const ListRequest& request, std::FILE* out)
{
    std::optional<OutputStream> standardOutput;
    std::optional<OutputStream> outputFile;
    if (request.output.empty()) {
        standardOutput.emplace(out, false);
    } else {
        std::FILE* opened = openOutput(request.output, "w");
        if (!opened)
            return 1;
        outputFile.emplace(opened, true);
    }
    RunStreams streams{standardOutput ? *standardOutput : *outputFile,
                       request.output.empty() ? std::string("standard output") : request.output,
                       request.writeBack, request.files.size() > 1 || holdsManyClasses(request.files.front())};
    int status = 0;
    for (const std::string& file : request.files) {
        status = std::max(status, listFile(file, streams));
        Console::flush();
    }
    const bool closed = outputFile ? outputFile->close() : standardOutput->flush();
    if (!closed) {
        message(streams.listingName, "cannot write");
        status = 1;
    }
    return status;
}
}

int runList(const ListRequest& request, std::FILE* out, std::FILE* errors)
{
    resetProcessState();
    OutputStream errorStream(errors, false);
    Console::setStream(&errorStream);
    listingOptions.braced = request.braced;
    listingOptions.reading = request.early ? Reading::Early : Reading::Current;

    int status = 1;
    if (outputsAreFree(request))
        status = listAll(request, out);
    errorStream.flush();
    resetProcessState();
    return status;
}
