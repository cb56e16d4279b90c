#include "commands/list/ListCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "commands/list/CheckTally.h"
#include "commands/list/ClassRun.h"
#include "commands/list/ClassJobs.h"
#include "commands/list/ClassWork.h"
#include "commands/list/InputIdentities.h"
#include "commands/list/MergeCommand.h"
#include "commands/list/NameQueue.h"
#include "run/ImageInputs.h"
#include "run/OutputFiles.h"
#include "run/RunOutput.h"
#include "commands/list/OutputFolder.h"
#include "core/ListingOptions.h"
#include "io/Console.h"
#include "io/OutputStream.h"
#include "run/ClassPath.h"
#include "run/ClassSources.h"
#include "run/Progress.h"
#include "run/ClassMemory.h"
#include "run/WorkerPool.h"

namespace listing {

// After each class: the first failed write to the listing ends the run.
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
    endIfFailed(out, run.streams.listingName);
}

// The messages that `work` writes on the run's console, caught for JSON Lines.
std::string caughtMessages(ClassRun& run, const std::function<void()>& work)
{
    return run.tally.jsonl ? catchMessages(run.context.console, run.errors, work) : (work(), std::string());
}

// What an input says of itself or of an entry it cannot give, told after `before`.
void sourceMessage(ClassRun& run, const std::string& name, const std::string& text, bool fault,
                   const std::string& before)
{
    const std::string told = caughtMessages(run, [&] { message(run.context.console, name, text); });
    if (fault) {
        if (run.request.check)
            run.tally.fail(run.streams.listing, name, "unreadable", before + told);
        run.status = 1;
    }
    classDone(run, fault);
}

// The class's listing target below the output folder, if there is one.
ListingTarget claimTarget(ClassRun& run, const ClassSource& source, std::string& refusal)
{
    if (!run.folder)
        return {};
    return claimListingPath(source, *run.folder, refusal);
}

}  // namespace listing

namespace {
using namespace listing;

// One class, listed or checked in this process.
void runHere(ClassRun& run, const ClassSource& source)
{
    std::string refusal;
    const ListingTarget target = claimTarget(run, source, refusal);
    const auto refuse = [&] { if (!refusal.empty()) message(run.context.console, source.name, refusal); };
    if (run.request.check) {
        CheckOutcome outcome;
        const std::string told = caughtMessages(run, [&] { refuse(); outcome = checkClass(run.context, source, target); });
        run.tally.add(run.streams.listing, source.name, outcome, told);
        classDone(run, outcome.failed());
        return;
    }
    refuse();
    int status = 1;
    if (!target.wanted)
        status = listClass(run.context, source, run.streams);
    else if (!target.path.empty())
        status = listIntoFile(run.context, source, target, run.streams.writeBackName);
    run.status = std::max(run.status, status);
    classDone(run, status != 0);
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

// In the current reading, standard input is read whole, and may be an
// archive; the first "-" takes what was read ahead of the run.
void forEachClassHere(ClassRun& run, const std::string& file, const std::function<void(const ClassSource&)>& each,
                      const SourceMessage& message)
{
    if (file != "-" || !run.context.options.current()) {
        forEachClass(file, each, message, Contents::Read, run.request.choice);
        return;
    }
    const StandardInput input = run.standardInput ? std::move(*run.standardInput) : readStandardInput(stdin);
    run.standardInput.reset();
    forEachStandardInputClass(input, each, message, run.request.choice);
}

void runClasses(ClassRun& run)
{
    const ListRequest& request = run.request;
    const unsigned jobs = request.jobs > 0 ? request.jobs : coreCount();
    if (!onWorkers(request, jobs)) {
        keepClassMemoryAlike();
        for (std::size_t i = 0; i < request.files.size(); ++i) {
            const std::string& file = request.files[i];
            if (!run.notFound[i].empty()) {
                sourceMessage(run, file, run.notFound[i], true);
                continue;
            }
            forEachClassHere(
                run, file, [&](const ClassSource& source) { runHere(run, source); },
                [&](const std::string& name, const std::string& text, bool fault) {
                    sourceMessage(run, name, text, fault);
                });
        }
        return;
    }
    const bool headings = run.streams.headings;
    // The parent's memory as the workers keep theirs: freed memory is kept
    // for the next classes rather than given back and faulted in again.
    keepClassMemoryAlike();
    // Each worker has its own, with the archive it last read from.
    auto entries = std::make_shared<EntryReader>();
    const WorkerTerms terms{run.context.options, request.check, run.context.digests, headings};
    WorkerPool pool(jobs, [terms, entries](std::string_view job, const WorkerPool::Piece& piece) {
        return workOn(job, terms, *entries, piece);
    }, request.check ? nullptr : &run.streams.listing);
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        if (run.notFound[i].empty())
            runInputOnWorkers(run, pool, request.files[i]);
        else
            pool.then([&run, file = request.files[i], text = run.notFound[i]] { sourceMessage(run, file, text, true); });
    }
    pool.finish();
}

// The number of classes the inputs hold, for the progress line only.
std::uint64_t classesIn(const ListRequest& request, const std::optional<StandardInput>& standardInput)
{
    std::uint64_t total = 0;
    for (const std::string& file : request.files)
        total += file == "-" && standardInput ? countClasses(*standardInput, request.choice)
                                              : countClasses(file, request.choice);
    return total;
}

// The classes of the run, listed or checked, and the summary of --check.
// Returns the exit status; a failed write ends the run at once.
int runAndSum(ClassRun& run, RunOutput& output)
{
    runClasses(run);
    run.progress.clear();
    int status = run.status;
    if (run.request.check) {
        writeSummary(run.streams.listing, run.tally);
        status = run.tally.allIdentical() ? 0 : 1;
    }
    output.finish();
    return status;
}

int listAll(const ClassContext& context, const ListRequest& request, std::FILE* out, OutputStream& errors,
            std::FILE* errorFile, std::optional<StandardInput>& standardInput, const InputIdentities& inputs,
            std::vector<std::string> notFound)
{
    RunOutput output;
    if (!output.open(context.console, request.output, out))
        return 1;
    const bool outToTerminal = request.output.empty() && ::isatty(::fileno(out));
    // A listing scrolling by on the terminal leaves no room for the line.
    const bool showProgress = ::isatty(::fileno(errorFile)) && (request.check || !request.outputDir.empty() ||
                                                                 !outToTerminal);
    const bool many = request.files.size() > 1 || holdsManyClasses(request.files.front()) ||
                      (standardInput && standardInput->isArchive());
    ClassRun run{request,
                 context,
                 RunStreams{output.stream(), output.name(), request.writeBack, many},
                 errors,
                 outToTerminal,
                 Progress(showProgress ? errorFile : nullptr, showProgress ? classesIn(request, standardInput) : 0),
                 std::nullopt,
                 {},
                 0,
                 std::move(standardInput),
                 {},
                 {},
                 {}};
    run.notFound = std::move(notFound);
    if (!request.outputDir.empty())
        run.folder.emplace(OutputFolder{request.outputDir, {}, inputs, request.format});
    run.tally.assembling = context.options.current();
    run.tally.jsonl = request.format == OutputFormat::Jsonl;
    try {
        return runAndSum(run, output);
    } catch (const OutputFailed& failure) {
        // Whatever the class under way left in the engine goes with it.
        run.progress.clear();
        message(run.context.console, failure.name, failure.text());
        return 1;
    }
}
}  // namespace

int usageError(std::FILE* errors, const std::string& text)
{
    return listing::usageError(errors, programName, text);
}

int runList(const ListRequest& given, std::FILE* out, std::FILE* errors)
{
    ListRequest request = given;
    if (std::string reason; !request.system.empty() && !systemImage(request.system, reason) && !reason.empty())
        return usageError(errors, reason);
    // The FILEs of --merge are JSON Lines, never class names.
    std::vector<std::string> notFound =
        request.merge ? std::vector<std::string>(request.files.size())
                      : findClassesNamed(request.files, request.classPath, request.choice.release, request.system);
    OutputStream errorStream(errors, false);
    Console console(&errorStream);
    console.setProgram(programName);
    // The listing's own format: JSON Lines are --check's, not a listing's.
    const OutputFormat listingFormat = request.format == OutputFormat::Json ? OutputFormat::Json : OutputFormat::Listing;
    const ClassContext context{ListingOptions{request.braced, request.early ? Reading::Early : Reading::Current,
                                              listingFormat},
                               console, request.check && request.format == OutputFormat::Jsonl};
    if (request.merge) {
        const InputIdentities inputs(request);
        const int status = outputsAreFree(console, request, inputs) ? mergeInto(context, request, out) : 1;
        errorStream.flush();
        return status;
    }

    // Read ahead, so that an archive on standard input is known before
    // anything is opened for writing.
    std::optional<StandardInput> standardInput;
    if (context.options.current() &&
        std::find(request.files.begin(), request.files.end(), "-") != request.files.end())
        standardInput = readStandardInput(stdin);
    if (!request.writeBack.empty() && standardInput && standardInput->isArchive())
        return usageError(errors, "--write-back takes one class, and standard input is an archive");
    int status = 1;
    const InputIdentities inputs(request);
    if (outputsAreFree(console, request, inputs))
        status = listAll(context, request, out, errorStream, errors, standardInput, inputs, std::move(notFound));
    errorStream.flush();
    return status;
}
