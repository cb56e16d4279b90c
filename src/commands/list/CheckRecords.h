#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "commands/list/ClassWork.h"

// The JSON Lines of --check --format jsonl: one object per class and a last
// one for the summary, each on its line, and the same objects read back
// for --merge. The manual page describes every member.
namespace listing {

struct CheckTally;

// One class as --check told it.
struct ClassRecord {
    std::string name;
    bool read = true;          // counted among the classes read
    CheckOutcome outcome;
    std::string messages;      // its lines on standard error, each with its line end
};

// The class's object and its line end.
std::string classObject(const ClassRecord& record, bool assembling);
// The summary's object and its line end.
std::string summaryObject(const CheckTally& tally);

// A line read back: a class (and whether its listing was assembled, when
// its object tells), or a summary, or why the line is neither.
struct ReadClass {
    ClassRecord record;
    std::optional<bool> assembling;
};
using ReadRecord = std::variant<ReadClass, CheckTally, std::string>;
ReadRecord readRecord(std::string_view line);

}  // namespace listing
