#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "commands/list/ClassWork.h"

class OutputStream;

namespace listing {

// What --check has found so far, and how it tells each class: by a line
// for each class that fails, differs or carries marks, or by one JSON
// object for every class (`jsonl`).
struct CheckTally {
    // Whether the listings are assembled (the current reading).
    bool assembling = false;
    bool jsonl = false;
    std::uint64_t read = 0;
    std::uint64_t listed = 0;
    std::uint64_t identical = 0;
    std::uint64_t marked = 0;
    std::uint64_t assembled = 0;
    std::uint64_t failed = 0;
    std::map<std::string, std::uint64_t> failures;   // by kind

    // A class that failed before it could be checked, told on `out`;
    // `messages` are the lines it wrote to standard error.
    void fail(OutputStream& out, const std::string& name, const std::string& kind, std::string_view messages = {});
    // A class checked, told on `out`.
    void add(OutputStream& out, const std::string& name, const CheckOutcome& outcome, std::string_view messages = {});
    // Whether every class was read, listed and written back identical, and
    // assembled back identical where listings are assembled.
    bool allIdentical() const;
    // The same counts, in the same reading.
    bool sameCounts(const CheckTally& other) const;
    // A class counted, not told; `read` when it counts among the classes read.
    void count(const CheckOutcome& outcome, bool read);
};

// The summary of --check, its last lines, or its last object.
void writeSummary(OutputStream& out, const CheckTally& tally);

}  // namespace listing
