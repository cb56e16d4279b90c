#include "driver/ListCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <new>
#include <optional>
#include <span>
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
#include "constpool/ConstantPool.h"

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

// After a class was read and listed, nothing may follow it in the input:
// then the listing ends with its end line; otherwise the rest is told.
bool endsWhereTheClassEnds(const std::string& name)
{
    const std::uint32_t end = ClassInput::bytesRead();
    if (!ClassInput::atEnd()) {
        message(name, "bytes after the end of the class, from offset " + text::decimalAndHex(end, 2));
        return false;
    }
    ClassOutput::printString("/* --- END --- */");
    return true;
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
        if (written && endsWhereTheClassEnds(name))
            status = 0;
    }
    ClassOutput::releaseConsole();
    ClassInput::reset();
    ClassOutput::reset();
    return status;
}

// The listings written below the output folder in this run, so that no
// class's listing replaces another's.
struct OutputFolder {
    std::filesystem::path root;
    std::set<std::string> written;
};

// Opens the file below the output folder that the class's listing goes to,
// making its folders; null with a message when it cannot or must not be.
std::FILE* openListingFile(const ClassSource& source, OutputFolder& folder, std::string& path)
{
    if (source.outputPath.empty()) {
        message(source.name, "its name leads outside the output folder (\"..\" or an absolute path); not listed");
        return nullptr;
    }
    std::filesystem::path target = folder.root / source.outputPath;
    if (target.extension() == ".class")
        target.replace_extension(".lst");
    else
        target += ".lst";
    path = target.string();
    if (!folder.written.insert(path).second) {
        message(source.name, "its listing " + path + " would replace an earlier class's; not listed");
        return nullptr;
    }
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        message(path, "cannot make the folder: " + error.message());
        return nullptr;
    }
    return openOutput(path, "w");
}

// What --check has found so far.
struct CheckTally {
    std::uint64_t read = 0;
    std::uint64_t listed = 0;
    std::uint64_t identical = 0;
    std::uint64_t marked = 0;
    std::uint64_t failed = 0;
    std::map<std::string, std::uint64_t> failures;   // by kind

    void fail(OutputStream& out, const std::string& name, const std::string& kind)
    {
        ++failed;
        ++failures[kind];
        out.write("failed: " + name + " (" + kind + ")\n");
    }
};

// Reads the class, lists it and writes it back, all in memory, and compares
// what comes back with its bytes. Returns the kind of failure, or nothing.
std::optional<std::string> roundTrip(const std::string& name, std::span<const std::uint8_t> input, std::string& listing,
                                     std::string& code)
{
    Console::setLinePrefix(messagePrefix(name));
    Console::clearReports();
    std::string kind;
    bool ok = false;
    {
        OutputStream listingOut(&listing);
        OutputStream codeOut(&code);
        ClassFile classFile;
        ClassInput classInput;
        ClassInput::setMemory(input.data(), input.size());
        ClassOutput classOutput(&listingOut);
        ClassOutput::setCode(&codeOut);
        ok = runPhase(name, [&] { classFile.read(); }, &kind) &&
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

// A listing made in memory, written to its file below the output folder.
bool writeListingFile(const ClassSource& source, const std::string& listing, OutputFolder& folder)
{
    std::string path;
    std::FILE* file = openListingFile(source, folder, path);
    if (!file)
        return false;
    OutputStream listingFile(file, true);
    listingFile.write(listing);
    if (listingFile.close())
        return true;
    message(path, "cannot write");
    return false;
}

void checkClass(const ClassSource& source, OutputStream& out, CheckTally& tally, OutputFolder* folder)
{
    std::vector<std::uint8_t> fileBytes;
    std::span<const std::uint8_t> input = source.bytes;
    ++tally.read;
    if (source.file) {
        const auto fromFile = [&](std::uint8_t* room, std::size_t size) -> std::int64_t {
            const std::size_t got = std::fread(room, 1, size, source.file);
            return got == 0 && std::ferror(source.file) ? -1 : static_cast<std::int64_t>(got);
        };
        if (readWhole(fromFile, fileBytes) != WholeRead::Done) {
            message(source.name, "cannot read it whole (read error, or more than 256 MiB)");
            tally.fail(out, source.name, "unreadable");
            return;
        }
        input = fileBytes;
    }
    std::string listing;
    std::string code;
    if (const std::optional<std::string> failure = roundTrip(source.name, input, listing, code)) {
        tally.fail(out, source.name, *failure);
        return;
    }
    if (folder && !writeListingFile(source, listing, *folder)) {
        tally.fail(out, source.name, "listing not written");
        return;
    }
    ++tally.listed;
    if (code.size() == input.size() && std::equal(input.begin(), input.end(), code.begin(),
                                                  [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
        ++tally.identical;
    else
        out.write("differs: " + source.name + "\n");
    if (listing.find(marker) != std::string::npos) {
        ++tally.marked;
        out.write("marked: " + source.name + "\n");
    }
}

void writeSummary(OutputStream& out, const CheckTally& tally)
{
    std::string summary = "classes read: " + std::to_string(tally.read) + "\n";
    summary += "listed: " + std::to_string(tally.listed) + "\n";
    summary += "written back identical: " + std::to_string(tally.identical) + "\n";
    summary += "with ? <-- marks: " + std::to_string(tally.marked) + "\n";
    summary += "failed: " + std::to_string(tally.failed);
    const char* separator = " (";
    for (const auto& [kind, count] : tally.failures) {
        summary += separator + kind + ": " + std::to_string(count);
        separator = ", ";
    }
    summary += tally.failures.empty() ? "\n" : ")\n";
    out.write(summary);
}

// --check over every input: one line per class that fails, differs or
// carries marks, then the summary. Returns the exit status.
int checkAll(const ListRequest& request, OutputStream& out)
{
    CheckTally tally;
    std::optional<OutputFolder> folder;
    if (!request.outputDir.empty())
        folder.emplace(OutputFolder{request.outputDir, {}});
    for (const std::string& file : request.files) {
        forEachClass(
            file, [&](const ClassSource& source) { checkClass(source, out, tally, folder ? &*folder : nullptr); },
            [&](const std::string& name, const std::string& text, bool fault) {
                message(name, text);
                if (fault)
                    tally.fail(out, name, "unreadable");
            });
        Console::flush();
    }
    writeSummary(out, tally);
    return tally.failed == 0 && tally.identical == tally.listed ? 0 : 1;
}

// The class listed into its own file below the output folder.
int listIntoFolder(const ClassSource& source, const RunStreams& streams, OutputFolder& folder)
{
    std::string path;
    std::FILE* file = openListingFile(source, folder, path);
    if (!file)
        return 1;
    OutputStream listing(file, true);
    RunStreams own{listing, path, streams.writeBackName};
    int status = listClass(source, own);
    if (!listing.close()) {
        message(path, "cannot write");
        status = 1;
    }
    return status;
}

int listFile(const std::string& file, RunStreams& streams, OutputFolder* folder)
{
    int status = 0;
    forEachClass(
        file,
        [&](const ClassSource& source) {
            status = std::max(status, folder ? listIntoFolder(source, streams, *folder) : listClass(source, streams));
        },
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
    if (request.check) {
        OutputStream& out = standardOutput ? *standardOutput : *outputFile;
        int status = checkAll(request, out);
        const bool closed = outputFile ? outputFile->close() : standardOutput->flush();
        if (!closed) {
            message(request.output.empty() ? std::string("standard output") : request.output, "cannot write");
            status = 1;
        }
        return status;
    }
    RunStreams streams{standardOutput ? *standardOutput : *outputFile,
                       request.output.empty() ? std::string("standard output") : request.output,
                       request.writeBack, request.files.size() > 1 || holdsManyClasses(request.files.front())};
    std::optional<OutputFolder> folder;
    if (!request.outputDir.empty())
        folder.emplace(OutputFolder{request.outputDir, {}});
    int status = 0;
    for (const std::string& file : request.files) {
        status = std::max(status, listFile(file, streams, folder ? &*folder : nullptr));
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
