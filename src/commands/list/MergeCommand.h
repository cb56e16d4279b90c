#pragma once

#include <cstdio>

#include "commands/list/ClassWork.h"
#include "commands/list/ListCommand.h"

namespace listing {

// --merge: the JSON Lines that runs of --check --format jsonl wrote, read
// from the request's files in turn ("-" is standard input), told on `out`
// or the output file as one run of --check over all their classes in that
// order would tell them: its lines or its objects, then its summary.
// Returns that run's status; or 2, with no output file left, at the first
// line that is not one of its objects, or when an input cannot be read or
// a run in it has no summary after its classes; or 1 when a write fails.
int mergeInto(const ClassContext& context, const ListRequest& request, std::FILE* out);

}  // namespace listing
