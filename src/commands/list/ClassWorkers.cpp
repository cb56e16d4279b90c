#include "commands/list/ClassRun.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/list/ClassJobs.h"
#include "io/Console.h"
#include "io/OutputStream.h"
#include "run/OutputFiles.h"
#include "run/WorkerPool.h"

// The classes of a run given to workers, and what they find taken back in
// input order.
namespace listing {
namespace {
// A piece of a worker's listing, written in input order; the first of a
// class's pieces parts its listing from the one before.
void takePiece(ClassRun& run, bool& begun, std::string_view piece)
{
    if (!begun && run.streams.listed && !run.context.options.json())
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
    if (result.listed && !begun && run.streams.listed && !run.context.options.json())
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

}  // namespace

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
        Contents::Named, WalkAsItGoes{tellFirst, open, 8192, [&pool] { pool.poll(); }}, run.request.choice);
    if (held)
        open();
}

}  // namespace listing
