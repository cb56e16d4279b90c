#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/list/ClassWork.h"
#include "run/ClassSources.h"
#include "run/WorkerFrames.h"

// A class as a job for a worker process, and what the worker found, as the
// bytes that go between them.
namespace listing {

// What a worker found of one class: whether it was listed (its listing goes
// back in pieces, without the empty lines that part it from the one before)
// or its check, and its messages; or why its bytes could not be read, which
// is told as its input would tell it; or that it was skipped (`note`); or
// the failed write that ends the run.
struct ClassResult {
    int status = 1;
    bool listed = false;
    std::string messages;
    CheckOutcome check;
    std::string unreadable;
    std::string note;
    std::optional<OutputFailed> outputFailed;
};

// A class for a worker: its name, where its bytes are (a file or an entry of
// an archive, both named by forEachClass), and its listing target, written
// into `frame` in place of what it held, in the room it has.
void jobFrame(FrameWriter& frame, const ClassSource& source, const ListingTarget& target);

// What every job of a run asks of its worker: how classes are read and
// listed, whether they are checked (with their digests), and whether each
// listing has a heading.
struct WorkerTerms {
    ListingOptions options;
    bool check = false;
    bool digests = false;
    bool headings = false;
};

// What a worker does with one class: it reads the bytes, lists or checks
// the class as this process would, hands the listing to `piece` as it is
// made, and keeps the messages, for the parent to write in input order.
// Returns the result's bytes.
std::string workOn(std::string_view job, const WorkerTerms& terms, EntryReader& entries,
                   const std::function<void(std::string_view)>& piece);

ClassResult readResult(std::string_view bytes);

}  // namespace listing
