#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "commands/list/ClassWork.h"

class OutputStream;

namespace listing {

// What --check has found so far.
struct CheckTally {
    // Whether the listings are assembled (the current reading).
    bool assembling = false;
    std::uint64_t read = 0;
    std::uint64_t listed = 0;
    std::uint64_t identical = 0;
    std::uint64_t marked = 0;
    std::uint64_t assembled = 0;
    std::uint64_t failed = 0;
    std::map<std::string, std::uint64_t> failures;   // by kind

    // A class that failed before it could be checked, told on `out`.
    void fail(OutputStream& out, const std::string& name, const std::string& kind);
    // A class checked, its lines on `out`.
    void add(OutputStream& out, const std::string& name, const CheckOutcome& outcome);
    // Whether every class was read, listed and written back identical, and
    // assembled back identical where listings are assembled.
    bool allIdentical() const;
};

// The summary of --check, its last lines.
void writeSummary(OutputStream& out, const CheckTally& tally);

}  // namespace listing
