#include "commands/list/CheckTally.h"

#include "io/OutputStream.h"

namespace listing {

void CheckTally::fail(OutputStream& out, const std::string& name, const std::string& kind)
{
    ++failed;
    ++failures[kind];
    out.write("failed: " + name + " (" + kind + ")\n");
}

void CheckTally::add(OutputStream& out, const std::string& name, const CheckOutcome& outcome)
{
    ++read;
    if (!outcome.failure.empty()) {
        fail(out, name, outcome.failure);
        return;
    }
    ++listed;
    if (outcome.identical)
        ++identical;
    else
        out.write("differs: " + name + "\n");
    if (outcome.marked) {
        ++marked;
        out.write("marked: " + name + "\n");
    }
    if (outcome.assembled)
        ++assembled;
    else if (assembling)
        out.write("not assembled back: " + name + " (" + outcome.assembly + ")\n");
}

bool CheckTally::allIdentical() const
{
    return failed == 0 && identical == listed && (!assembling || assembled == listed);
}

void writeSummary(OutputStream& out, const CheckTally& tally)
{
    std::string summary = "classes read: " + std::to_string(tally.read) + "\n";
    summary += "listed: " + std::to_string(tally.listed) + "\n";
    summary += "written back identical: " + std::to_string(tally.identical) + "\n";
    if (tally.assembling)
        summary += "assembled back identical: " + std::to_string(tally.assembled) + "\n";
    summary += "with ? <-- marks: " + std::to_string(tally.marked) + "\n";
    summary += "failed: " + std::to_string(tally.failed);
    const char* separator = " (";
    for (const auto& [kind, count] : tally.failures) {
        summary += separator + kind + ": " + std::to_string(count);
        separator = ", ";
    }
    summary += tally.failures.empty() ? "\n" : ")\n";
    out.write(summary);
}

}  // namespace listing
