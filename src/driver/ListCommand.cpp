#include "driver/ListCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "classfile/ClassFile.h"
#include "driver/ClassSources.h"
#include "driver/Driver.h"
#include "driver/FileIdentity.h"
#include "driver/ListingOptions.h"
#include "driver/Progress.h"
#include "driver/WorkerPool.h"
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

// Where a class's listing goes when there is an output folder: `wanted`,
// and its path there, empty when it was refused.
struct ListingTarget {
    bool wanted = false;
    std::string path;
};

// Claims the file below the output folder that the class's listing goes
// to; an empty path, with the reason in `refusal`, when it must not be
// written.
std::string claimListingPath(const ClassSource& source, OutputFolder& folder, std::string& refusal)
{
    if (source.outputPath.empty()) {
        refusal = "its name leads outside the output folder (\"..\" or an absolute path); not listed";
        return {};
    }
    std::filesystem::path target = folder.root / source.outputPath;
    if (target.extension() == ".class")
        target.replace_extension(".lst");
    else
        target += ".lst";
    std::string path = target.string();
    if (!folder.written.insert(path).second) {
        refusal = "its listing " + path + " would replace an earlier class's; not listed";
        return {};
    }
    return path;
}

// Opens the listing file at `path`, making its folders; null with a message
// when it cannot.
std::FILE* openListingFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        message(path, "cannot make the folder: " + error.message());
        return nullptr;
    }
    return openOutput(path, "w");
}

// The class listed into its own file below the output folder.
int listIntoFile(const ClassSource& source, const std::string& path, const std::string& writeBackName)
{
    std::FILE* file = openListingFile(path);
    if (!file)
        return 1;
    OutputStream listing(file, true);
    RunStreams own{listing, path, writeBackName};
    int status = listClass(source, own);
    if (!listing.close()) {
        message(path, "cannot write");
        status = 1;
    }
    return status;
}

// What --check found of one class.
struct CheckOutcome {
    std::string failure;   // its kind; empty when the class was read, listed and written back
    bool identical = false;
    bool marked = false;

    bool failed() const { return !failure.empty() || !identical; }
};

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

    void add(OutputStream& out, const std::string& name, const CheckOutcome& outcome)
    {
        ++read;
        if (!outcome.failure.empty()) {
            fail(out, name, outcome.failure);
            return;
        }
        ++listed;
        if (outcome.identical)
            ++identical;
        else
            out.write("differs: " + name + "\n");
        if (outcome.marked) {
            ++marked;
            out.write("marked: " + name + "\n");
        }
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
bool writeListingFile(const std::string& path, const std::string& listing)
{
    std::FILE* file = openListingFile(path);
    if (!file)
        return false;
    OutputStream listingFile(file, true);
    listingFile.write(listing);
    if (listingFile.close())
        return true;
    message(path, "cannot write");
    return false;
}

CheckOutcome checkClass(const ClassSource& source, const ListingTarget& target)
{
    std::vector<std::uint8_t> fileBytes;
    std::span<const std::uint8_t> input = source.bytes;
    if (source.file) {
        const auto fromFile = [&](std::uint8_t* room, std::size_t size) -> std::int64_t {
            const std::size_t got = std::fread(room, 1, size, source.file);
            return got == 0 && std::ferror(source.file) ? -1 : static_cast<std::int64_t>(got);
        };
        if (readWhole(fromFile, fileBytes) != WholeRead::Done) {
            message(source.name, "cannot read it whole (read error, or more than 256 MiB)");
            return {"unreadable"};
        }
        input = fileBytes;
    }
    std::string listing;
    std::string code;
    if (const std::optional<std::string> failure = roundTrip(source.name, input, listing, code))
        return {*failure};
    if (target.wanted && (target.path.empty() || !writeListingFile(target.path, listing)))
        return {"listing not written"};
    CheckOutcome outcome;
    outcome.identical = code.size() == input.size() &&
                        std::equal(input.begin(), input.end(), code.begin(), [](std::uint8_t a, char b) {
                            return a == static_cast<std::uint8_t>(b);
                        });
    outcome.marked = listing.find(marker) != std::string::npos;
    return outcome;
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

// A run over every class of the request, as the parent keeps it: where the
// listings or the check's lines go, what has been found, and the progress.
struct ClassRun {
    const ListRequest& request;
    RunStreams streams;
    OutputStream& errors;
    bool outToTerminal;
    Progress progress;
    std::optional<OutputFolder> folder;
    CheckTally tally;
    int status = 0;
};

void classDone(ClassRun& run, bool failed)
{
    OutputStream& out = run.streams.listing;
    if (run.errors.buffered() > 0 || (run.outToTerminal && out.buffered() > 0)) {
        run.progress.clear();
        if (run.outToTerminal)
            out.flush();
        run.errors.flush();
    }
    run.progress.advance(failed);
}

// What an input says of itself or of an entry it cannot give.
void sourceMessage(ClassRun& run, const std::string& name, const std::string& text, bool fault)
{
    message(name, text);
    if (fault) {
        if (run.request.check)
            run.tally.fail(run.streams.listing, name, "unreadable");
        run.status = 1;
    }
    classDone(run, fault);
}

// The class's listing target below the output folder, if there is one.
ListingTarget claimTarget(ClassRun& run, const ClassSource& source, std::string& refusal)
{
    if (!run.folder)
        return {};
    return ListingTarget{true, claimListingPath(source, *run.folder, refusal)};
}

// One class, listed or checked in this process.
void runHere(ClassRun& run, const ClassSource& source)
{
    std::string refusal;
    const ListingTarget target = claimTarget(run, source, refusal);
    if (!refusal.empty())
        message(source.name, refusal);
    if (run.request.check) {
        const CheckOutcome outcome = checkClass(source, target);
        run.tally.add(run.streams.listing, source.name, outcome);
        classDone(run, outcome.failed());
        return;
    }
    int status = 1;
    if (!target.wanted)
        status = listClass(source, run.streams);
    else if (!target.path.empty())
        status = listIntoFile(source, target.path, run.streams.writeBackName);
    run.status = std::max(run.status, status);
    classDone(run, status != 0);
}

// What a worker found of one class: its listing (without the empty lines
// that part it from the one before) or its check, and its messages; or why
// its bytes could not be read, which is told as its input would tell it.
struct ClassResult {
    int status = 1;
    bool listed = false;
    std::string listing;
    std::string messages;
    CheckOutcome check;
    std::string unreadable;
};

std::string resultFrame(const ClassResult& result)
{
    FrameWriter frame;
    frame.number(static_cast<std::uint64_t>(result.status)).number(result.listed ? 1 : 0);
    frame.text(result.listing).text(result.messages);
    frame.text(result.check.failure).number(result.check.identical ? 1 : 0).number(result.check.marked ? 1 : 0);
    frame.text(result.unreadable);
    return frame.take();
}

ClassResult readResult(std::string_view bytes)
{
    FrameReader frame(bytes);
    ClassResult result;
    result.status = static_cast<int>(frame.number());
    result.listed = frame.number() != 0;
    result.listing = frame.text();
    result.messages = frame.text();
    result.check.failure = frame.text();
    result.check.identical = frame.number() != 0;
    result.check.marked = frame.number() != 0;
    result.unreadable = frame.text();
    return result;
}

// A class for a worker: its name, where its bytes are (a file or an entry of
// an archive, both named by forEachClass), and its listing target.
std::string jobFrame(const ClassSource& source, const ListingTarget& target)
{
    FrameWriter frame;
    frame.text(source.name).text(source.path).number(source.entry ? 1 : 0).number(source.entry.value_or(0));
    frame.number(target.wanted ? 1 : 0).text(target.path);
    return frame.take();
}

// The class that a job names, listed or checked as runHere() does it.
void workOnSource(const ClassSource& source, const ListingTarget& target, bool check, bool headings,
                  ClassResult& result)
{
    if (check) {
        result.check = checkClass(source, target);
    } else if (target.wanted) {
        result.status = listIntoFile(source, target.path, {});
    } else {
        OutputStream listing(&result.listing);
        RunStreams streams{listing, "standard output", {}, headings};
        result.status = listClass(source, streams);
        result.listed = streams.listed;
        listing.flush();
    }
}

// What a worker does with one class: it reads the bytes, does everything
// runHere() does, and keeps the listing and the messages for the parent to
// write in input order.
std::string workOn(std::string_view job, bool check, bool headings, EntryReader& entries)
{
    FrameReader frame(job);
    const std::string name(frame.text());
    const std::string path(frame.text());
    const bool inArchive = frame.number() != 0;
    const std::uint64_t entry = frame.number();
    ListingTarget target;
    target.wanted = frame.number() != 0;
    target.path = frame.text();

    ClassResult result;
    OutputStream messages(&result.messages);
    Console::setStream(&messages);
    ClassSource source{name, nullptr, std::nullopt, {}, {}, path, std::nullopt};
    std::vector<std::uint8_t> bytes;
    if (inArchive) {
        if (entries.read(path, entry, bytes, result.unreadable)) {
            source.bytes = bytes;
            workOnSource(source, target, check, headings, result);
        }
    } else if ((source.file = std::fopen(path.c_str(), "rb"))) {
        source.size = regularFileSize(path.c_str());
        workOnSource(source, target, check, headings, result);
        std::fclose(source.file);
    } else {
        result.unreadable = std::string("cannot open: ") + std::strerror(errno);
    }
    messages.flush();
    Console::setStream(nullptr);
    return resultFrame(result);
}

// A worker's result, taken into the run in input order.
void takeResult(ClassRun& run, const std::string& name, std::optional<std::string_view> frame,
                const std::string& lost)
{
    OutputStream& out = run.streams.listing;
    if (!frame) {
        message(name, (run.request.check ? "not checked: " : "not listed: ") + lost);
        if (run.request.check)
            run.tally.add(out, name, CheckOutcome{"worker lost"});
        run.status = 1;
        classDone(run, true);
        return;
    }
    const ClassResult result = readResult(*frame);
    if (!result.unreadable.empty()) {
        sourceMessage(run, name, result.unreadable, true);
        return;
    }
    run.errors.write(result.messages);
    if (run.request.check) {
        run.tally.add(out, name, result.check);
        classDone(run, result.check.failed());
        return;
    }
    if (result.listed && run.streams.listed)
        out.write("\n\n");
    run.streams.listed = run.streams.listed || result.listed;
    out.write(result.listing);
    int status = result.status;
    if (!result.listing.empty() && !out.flush()) {
        message(name, "cannot write " + run.streams.listingName);
        status = 1;
    }
    run.status = std::max(run.status, status);
    classDone(run, status != 0);
}

// One class, given to a worker; what it finds is taken in input order.
void runOnWorker(ClassRun& run, WorkerPool& pool, const ClassSource& source)
{
    std::string refusal;
    const ListingTarget target = claimTarget(run, source, refusal);
    const std::string name = source.name;
    if (!run.request.check && target.wanted && target.path.empty()) {
        pool.then([&run, name, refusal] {
            message(name, refusal);
            run.status = 1;
            classDone(run, true);
        });
        return;
    }
    pool.submit(jobFrame(source, target),
                [&run, name, refusal](std::optional<std::string_view> result, const std::string& lost) {
                    if (!refusal.empty())
                        message(name, refusal);
                    takeResult(run, name, result, lost);
                });
}

// Workers pay off only where there are many classes, and standard input
// and a written-back class stay with the one process that has them.
bool onWorkers(const ListRequest& request, unsigned jobs)
{
    if (jobs < 2 || !request.writeBack.empty())
        return false;
    if (std::find(request.files.begin(), request.files.end(), "-") != request.files.end())
        return false;
    return request.files.size() > 1 || holdsManyClasses(request.files.front());
}

void runClasses(ClassRun& run)
{
    const ListRequest& request = run.request;
    const unsigned jobs = request.jobs > 0 ? request.jobs : coreCount();
    if (!onWorkers(request, jobs)) {
        for (const std::string& file : request.files)
            forEachClass(
                file, [&](const ClassSource& source) { runHere(run, source); },
                [&](const std::string& name, const std::string& text, bool fault) {
                    sourceMessage(run, name, text, fault);
                });
        return;
    }
    const bool headings = run.streams.headings;
    // Each worker has its own, with the archive it last read from.
    auto entries = std::make_shared<EntryReader>();
    WorkerPool pool(jobs, [check = request.check, headings, entries](std::string_view job) {
        return workOn(job, check, headings, *entries);
    });
    for (const std::string& file : request.files)
        forEachClass(
            file, [&](const ClassSource& source) { runOnWorker(run, pool, source); },
            [&](const std::string& name, const std::string& text, bool fault) {
                pool.then([&run, name, text, fault] { sourceMessage(run, name, text, fault); });
            },
            Contents::Named);
    pool.finish();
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

// The number of classes the inputs hold, for the progress line only.
std::uint64_t classesIn(const ListRequest& request)
{
    std::uint64_t total = 0;
    for (const std::string& file : request.files)
        total += countClasses(file);
    return total;
}

int listAll(const ListRequest& request, std::FILE* out, OutputStream& errors, std::FILE* errorFile)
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
    const bool outToTerminal = request.output.empty() && ::isatty(::fileno(out));
    // A listing scrolling by on the terminal leaves no room for the line.
    const bool showProgress = ::isatty(::fileno(errorFile)) && (request.check || !request.outputDir.empty() ||
                                                                 !outToTerminal);
    ClassRun run{request,
                 RunStreams{standardOutput ? *standardOutput : *outputFile,
                            request.output.empty() ? std::string("standard output") : request.output,
                            request.writeBack,
                            request.files.size() > 1 || holdsManyClasses(request.files.front())},
                 errors,
                 outToTerminal,
                 Progress(showProgress ? errorFile : nullptr, showProgress ? classesIn(request) : 0),
                 std::nullopt,
                 {}};
    if (!request.outputDir.empty())
        run.folder.emplace(OutputFolder{request.outputDir, {}});
    runClasses(run);
    run.progress.clear();
    int status = run.status;
    if (request.check) {
        writeSummary(run.streams.listing, run.tally);
        status = run.tally.failed == 0 && run.tally.identical == run.tally.listed ? 0 : 1;
    }
    const bool closed = outputFile ? outputFile->close() : standardOutput->flush();
    if (!closed) {
        message(run.streams.listingName, "cannot write");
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
        status = listAll(request, out, errorStream, errors);
    errorStream.flush();
    resetProcessState();
    return status;
}
