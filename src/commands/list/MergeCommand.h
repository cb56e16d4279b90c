#pragma once

#include <string>
#include <vector>

class Console;
class OutputStream;

namespace listing {

// --merge: the JSON Lines that runs of --check --format jsonl wrote, read
// from `files` in turn ("-" is standard input), told on `out` as one run
// of --check over all their classes in that order would tell them: its
// lines or its objects, then its summary. Returns that run's status, or 2
// at the first line that is not one of its objects, or when an input
// cannot be read or a run in it has no summary after its classes.
int mergeRuns(const std::vector<std::string>& files, bool jsonl, OutputStream& out, Console& console);

}  // namespace listing
