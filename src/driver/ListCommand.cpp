#include "driver/ListCommand.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include <unistd.h>

#include "driver/ClassJobs.h"
#include "driver/ClassSources.h"
#include "driver/ClassWork.h"
#include "driver/Driver.h"
#include "driver/FileIdentity.h"
#include "driver/ListingOptions.h"
#include "driver/Progress.h"
#include "driver/WorkerPool.h"
#include "io/Console.h"
#include "io/OutputStream.h"

namespace {
using namespace listing;

// The listings written below the output folder in this run, so that no
// class's listing replaces another's.
struct OutputFolder {
    std::filesystem::path root;
    std::set<std::string> written;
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
