/*
 * Counts the outcome of each checked class and tells it at once, as text lines or as a JSON
 * object, then writes the totals. Both fail and add count first and then write in the form that
 * jsonl chooses, so the summary agrees with what was told. The assembling flag decides whether
 * assembly results are shown and whether they weigh in the verdict.
 */
#include "commands/list/CheckTally.h"

#include "commands/list/CheckRecords.h"
#include "io/OutputStream.h"

namespace listing {

namespace {
// A failure hides the other lines, while a listed class can get up to three. A class that is
// identical, unmarked and assembled back writes nothing.
void writeLines(OutputStream& out, const std::string& name, const CheckOutcome& outcome, bool assembling)
{
    if (!outcome.failure.empty()) {
        out.write("failed: " + name + " (" + outcome.failure + ")\n");
        return;
    }
    if (!outcome.identical)
        out.write("differs: " + name + "\n");
    if (outcome.marked)
        out.write("marked: " + name + "\n");
    if (!outcome.assembled && assembling)
        out.write("not assembled back: " + name + " (" + outcome.assembly + ")\n");
}
}  // namespace

// Failed and listed exclude each other, so identical, marked and assembled never exceed listed. A
// class that was read but then failed raises both read and failed.
void CheckTally::count(const CheckOutcome& outcome, bool read)
{
    this->read += read ? 1 : 0;
    if (!outcome.failure.empty()) {
        ++failed;
        ++failures[outcome.failure];
        return;
    }
    ++listed;
    identical += outcome.identical ? 1 : 0;
    marked += outcome.marked ? 1 : 0;
    assembled += outcome.assembled ? 1 : 0;
}

void CheckTally::fail(OutputStream& out, const std::string& name, const std::string& kind, std::string_view messages)
{
    const CheckOutcome outcome{kind};
    count(outcome, false);
    if (jsonl)
        out.write(classObject({name, false, outcome, std::string(messages)}, assembling));
    else
        writeLines(out, name, outcome, assembling);
}

void CheckTally::add(OutputStream& out, const std::string& name, const CheckOutcome& outcome,
                     std::string_view messages)
{
    count(outcome, true);
    if (jsonl)
        out.write(classObject({name, true, outcome, std::string(messages)}, assembling));
    else
        writeLines(out, name, outcome, assembling);
}

bool CheckTally::allIdentical() const
{
    // Marks don't count against the result. With 3 listed, 3 identical and 2 assembled, this is
    // true unless assembling is set.
    return failed == 0 && identical == listed && (!assembling || assembled == listed);
}

bool CheckTally::sameCounts(const CheckTally& other) const
{
    // The output form, jsonl, is left out of the comparison.
    return assembling == other.assembling && read == other.read && listed == other.listed &&
           identical == other.identical && marked == other.marked && assembled == other.assembled &&
           failed == other.failed && failures == other.failures;
}

void writeSummary(OutputStream& out, const CheckTally& tally)
{
    if (tally.jsonl) {
        out.write(summaryObject(tally));
        return;
    }
    std::string summary = "classes read: " + std::to_string(tally.read) + "\n";
    summary += "listed: " + std::to_string(tally.listed) + "\n";
    summary += "written back identical: " + std::to_string(tally.identical) + "\n";
    if (tally.assembling)
        summary += "assembled back identical: " + std::to_string(tally.assembled) + "\n";
    summary += "with ? <-- marks: " + std::to_string(tally.marked) + "\n";
    summary += "failed: " + std::to_string(tally.failed);
    // The bracket opens with the first kind, so it appears only when there is one: "failed: 3 (cut
    // short: 2, other: 1)".
    const char* separator = " (";
    for (const auto& [kind, count] : tally.failures) {
        summary += separator + kind + ": " + std::to_string(count);
        separator = ", ";
    }
    summary += tally.failures.empty() ? "\n" : ")\n";
    out.write(summary);
}

}  // namespace listing
