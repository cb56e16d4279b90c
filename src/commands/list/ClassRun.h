#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/list/CheckTally.h"
#include "commands/list/ClassWork.h"
#include "commands/list/ListCommand.h"
#include "commands/list/NameQueue.h"
#include "commands/list/OutputFolder.h"
#include "run/ClassSources.h"
#include "run/Progress.h"
#include "run/WorkerFrames.h"

class OutputStream;
class WorkerPool;

namespace listing {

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
    // By FILE, why the class it names is not found; empty where it is.
    std::vector<std::string> notFound{};
};

// After each class: the first failed write to the listing ends the run.
void classDone(ClassRun& run, bool failed);
// The messages that `work` writes on the run's console, caught for JSON Lines.
std::string caughtMessages(ClassRun& run, const std::function<void()>& work);
// What an input says of itself or of an entry it cannot give, told after `before`.
void sourceMessage(ClassRun& run, const std::string& name, const std::string& text, bool fault,
                   const std::string& before = {});
// The class's listing target below the output folder, if there is one.
ListingTarget claimTarget(ClassRun& run, const ClassSource& source, std::string& refusal);

// The classes of one input, given to the workers as a folder's walk finds
// them: what it could not read is told before them, once the walk is over.
void runInputOnWorkers(ClassRun& run, WorkerPool& pool, const std::string& file);

}  // namespace listing
