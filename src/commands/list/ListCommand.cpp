#include "commands/list/ListCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "commands/list/CheckTally.h"
#include "commands/list/ClassJobs.h"
#include "commands/list/ClassWork.h"
#include "commands/list/InputIdentities.h"
#include "commands/list/MergeCommand.h"
#include "commands/list/NameQueue.h"
#include "run/OutputFiles.h"
#include "commands/list/OutputFolder.h"
#include "core/ListingOptions.h"
#include "io/Console.h"
#include "io/OutputStream.h"
#include "run/ClassSources.h"
#include "run/Progress.h"
#include "run/ClassMemory.h"
#include "run/WorkerPool.h"

namespace {
using namespace listing;

// A run over every class of the request, as the parent keeps it: where the
// listings or the check's lines go, what has been found, and the progress.
struct ClassRun {
    const ListRequest& request;
    const ClassContext& context;
    RunStreams streams;
    OutputStream& errors;
    bool outToTerminal;
    Progress progress;
    std::optional<OutputFolder> folder;
    CheckTally tally;
    int status = 0;
    // Standard input read whole ahead of the run, for its first "-".
    std::optional<StandardInput> standardInput;
    // The names of the classes on workers, and the one whose result is in.
    NameQueue names;
    std::string turnName;
    FrameWriter job;   // the last job given, its room kept for the next
};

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
                   const std::string& before = {})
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
// A piece of a worker's listing, written in input order; the first of a
// class's pieces parts its listing from the one before.
void takePiece(ClassRun& run, bool& begun, std::string_view piece)
{
    if (!begun && run.streams.listed)
        run.streams.listing.write("\n\n");
    begun = true;
    run.streams.listed = true;
    run.streams.listing.writeHeld(piece.data(), piece.size());
}

// A worker's result, taken into the run in input order after its listing's
// pieces, if any (`begun`), and the refusal of its listing's path, if any.
void takeResult(ClassRun& run, const std::string& name, std::optional<std::string_view> frame,
                const std::string& lost, bool begun, const std::string& refusal = {})
{
    OutputStream& out = run.streams.listing;
    const std::string refused =
        caughtMessages(run, [&] { if (!refusal.empty()) message(run.context.console, name, refusal); });
    if (!frame) {
        const std::string told = caughtMessages(run, [&] {
            message(run.context.console, name, (run.request.check ? "not checked: " : "not listed: ") + lost);
        });
        if (run.request.check)
            run.tally.add(out, name, CheckOutcome{"worker lost"}, refused + told);
        run.status = 1;
        classDone(run, true);
        return;
    }
    const ClassResult result = readResult(*frame);
    if (!result.unreadable.empty() || !result.note.empty()) {
        sourceMessage(run, name, result.unreadable.empty() ? result.note : result.unreadable,
                      !result.unreadable.empty(), refused);
        return;
    }
    run.errors.write(result.messages);
    if (result.outputFailed)
        throw *result.outputFailed;
    if (run.request.check) {
        run.tally.add(out, name, result.check, refused + result.messages);
        classDone(run, result.check.failed());
        return;
    }
    if (result.listed && !begun && run.streams.listed)
        out.write("\n\n");
    run.streams.listed = run.streams.listed || result.listed;
    run.status = std::max(run.status, result.status);
    classDone(run, result.status != 0);
}

// One class, given to a worker; what it finds is taken in input order.
void runOnWorker(ClassRun& run, WorkerPool& pool, const ClassSource& source)
{
    std::string refusal;
    ListingTarget target = claimTarget(run, source, refusal);
    if (!run.request.check && target.wanted && target.path.empty()) {
        pool.then([&run, name = source.name, refusal] {
            message(run.context.console, name, refusal);
            run.status = 1;
            classDone(run, true);
        });
        return;
    }
    // Only a listing to the run's stream comes back in pieces.
    std::shared_ptr<bool> begun;
    WorkerPool::Piece piece;
    if (!run.request.check && !target.wanted) {
        begun = std::make_shared<bool>(false);
        piece = [&run, begun](std::string_view bytes) { takePiece(run, *begun, bytes); };
    }
    jobFrame(run.job, source, target);
    // What most classes have none of is kept apart, so that what waits
    // for each class's turn stays small.
    struct Aside { std::string refusal; ListingTarget target; };
    std::shared_ptr<const Aside> aside;
    if (!refusal.empty() || !target.path.empty())
        aside = std::make_shared<const Aside>(Aside{std::move(refusal), std::move(target)});
    run.names.push(source.name);
    if (!aside && !begun) {
        // What most classes need: nothing the lambda must own.
        pool.submit(run.job.bytes(), {}, [&run](std::optional<std::string_view> result, const std::string& lost) {
            run.names.pop(run.turnName);
            takeResult(run, run.turnName, result, lost, false);
        });
        return;
    }
    pool.submit(run.job.bytes(), std::move(piece),
                [&run, aside = std::move(aside), begun = std::move(begun)](std::optional<std::string_view> result,
                                                                           const std::string& lost) {
                    run.names.pop(run.turnName);
                    if (aside && !result && !aside->target.path.empty())
                        removeTemporaries(aside->target.folder, aside->target.inside);
                    takeResult(run, run.turnName, result, lost, begun && *begun, aside ? aside->refusal : "");
                });
}

// The classes of one input, given to the workers as a folder's walk finds
// them: what it could not read is told before them, once the walk is over.
void runInputOnWorkers(ClassRun& run, WorkerPool& pool, const std::string& file)
{
    struct Told { std::string name, text; bool fault; };
    std::vector<Told> unread;
    std::optional<std::uint64_t> held = pool.hold();
    const auto open = [&] {
        pool.open(*held, [&run, unread = std::move(unread)] {
            for (const Told& told : unread)
                sourceMessage(run, told.name, told.text, told.fault);
        });
        held.reset();
    };
    const auto tellFirst = [&](const std::string& name, const std::string& text, bool fault) {
        unread.push_back(Told{name, text, fault});
    };
    forEachClass(
        file, [&](const ClassSource& source) { runOnWorker(run, pool, source); },
        [&](const std::string& name, const std::string& text, bool fault) {
            pool.then([&run, name, text, fault] { sourceMessage(run, name, text, fault); });
        },
        Contents::Named, WalkAsItGoes{tellFirst, open, 8192, [&pool] { pool.poll(); }});
    if (held)
        open();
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
        forEachClass(file, each, message);
        return;
    }
    const StandardInput input = run.standardInput ? std::move(*run.standardInput) : readStandardInput(stdin);
    run.standardInput.reset();
    forEachStandardInputClass(input, each, message);
}

void runClasses(ClassRun& run)
{
    const ListRequest& request = run.request;
    const unsigned jobs = request.jobs > 0 ? request.jobs : coreCount();
    if (!onWorkers(request, jobs)) {
        keepClassMemoryAlike();
        for (const std::string& file : request.files)
            forEachClassHere(
                run, file, [&](const ClassSource& source) { runHere(run, source); },
                [&](const std::string& name, const std::string& text, bool fault) {
                    sourceMessage(run, name, text, fault);
                });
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
    for (const std::string& file : request.files)
        runInputOnWorkers(run, pool, file);
    pool.finish();
}

// The number of classes the inputs hold, for the progress line only.
std::uint64_t classesIn(const ListRequest& request, const std::optional<StandardInput>& standardInput)
{
    std::uint64_t total = 0;
    for (const std::string& file : request.files)
        total += file == "-" && standardInput ? countClasses(*standardInput) : countClasses(file);
    return total;
}

// The classes of the run, listed or checked, and the summary of --check.
// Returns the exit status; a failed write ends the run at once.
int runAndSum(ClassRun& run, std::optional<OutputFile>& outputFile)
{
    runClasses(run);
    run.progress.clear();
    int status = run.status;
    if (run.request.check) {
        writeSummary(run.streams.listing, run.tally);
        status = run.tally.allIdentical() ? 0 : 1;
    }
    if (outputFile)
        outputFile->finish();
    else
        run.streams.listing.flush();
    endIfFailed(run.streams.listing, run.streams.listingName);
    return status;
}

int listAll(const ClassContext& context, const ListRequest& request, std::FILE* out, OutputStream& errors,
            std::FILE* errorFile, std::optional<StandardInput>& standardInput, const InputIdentities& inputs)
{
    std::optional<OutputStream> standardOutput;
    std::optional<OutputFile> outputFile;
    if (request.output.empty()) {
        standardOutput.emplace(out, false);
    } else {
        outputFile.emplace(context.console, request.output);
        if (!outputFile->opened())
            return 1;
    }
    const bool outToTerminal = request.output.empty() && ::isatty(::fileno(out));
    // A listing scrolling by on the terminal leaves no room for the line.
    const bool showProgress = ::isatty(::fileno(errorFile)) && (request.check || !request.outputDir.empty() ||
                                                                 !outToTerminal);
    const bool many = request.files.size() > 1 || holdsManyClasses(request.files.front()) ||
                      (standardInput && standardInput->isArchive());
    ClassRun run{request,
                 context,
                 RunStreams{standardOutput ? *standardOutput : outputFile->stream(),
                            request.output.empty() ? std::string("standard output") : request.output,
                            request.writeBack, many},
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
    if (!request.outputDir.empty())
        run.folder.emplace(OutputFolder{request.outputDir, {}, inputs});
    run.tally.assembling = context.options.current();
    run.tally.jsonl = request.format == OutputFormat::Jsonl;
    try {
        return runAndSum(run, outputFile);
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

int runList(const ListRequest& request, std::FILE* out, std::FILE* errors)
{
    OutputStream errorStream(errors, false);
    Console console(&errorStream);
    console.setProgram(programName);
    const ClassContext context{ListingOptions{request.braced, request.early ? Reading::Early : Reading::Current},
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
        status = listAll(context, request, out, errorStream, errors, standardInput, inputs);
    errorStream.flush();
    return status;
}
