#include "commands/list/MergeCommand.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

#include "commands/list/CheckRecords.h"
#include "commands/list/CheckTally.h"
#include "io/OutputStream.h"
#include "run/Messages.h"
#include "run/OutputFiles.h"
#include "run/RunOutput.h"

namespace listing {

namespace {
// What the merge has taken in so far: the whole, and the classes of the run
// under way, which its summary must count.
struct Merge {
    CheckTally& total;
    OutputStream& out;
    Console& console;
    std::optional<bool> assembling;   // known once a line tells
    CheckTally run{};
    std::uint64_t runStart = 0;   // the line of the run's first class
};

// The reading each line tells must be the one the others told.
bool sameReading(Merge& merge, std::optional<bool> assembling)
{
    if (!assembling)
        return true;
    if (!merge.assembling) {
        merge.assembling = assembling;
        merge.total.assembling = *assembling;
    }
    return *merge.assembling == *assembling;
}

// Takes in one line; returns why it cannot, or nothing.
std::optional<std::string> takeLine(Merge& merge, const std::string& line, std::uint64_t number)
{
    const ReadRecord record = readRecord(line);
    if (const auto* why = std::get_if<std::string>(&record))
        return "not a line of --check --format jsonl: " + *why;
    const std::string mixed = "a run of the early reading and one of the current reading (--early) mixed";
    if (const auto* read = std::get_if<ReadClass>(&record)) {
        if (!sameReading(merge, read->assembling))
            return mixed;
        const ClassRecord& taken = read->record;
        if (merge.run.read == 0 && merge.run.failed == 0)
            merge.runStart = number;
        merge.run.count(taken.outcome, taken.read);
        if (taken.read)
            merge.total.add(merge.out, taken.name, taken.outcome, taken.messages);
        else
            merge.total.fail(merge.out, taken.name, taken.outcome.failure, taken.messages);
        return std::nullopt;
    }
    CheckTally summary = std::get<CheckTally>(record);
    if (!sameReading(merge, summary.assembling))
        return mixed;
    merge.run.assembling = summary.assembling;
    if (!summary.sameCounts(merge.run))
        return std::string("its summary's counts are not those of the classes before it");
    merge.run = CheckTally{};
    return std::nullopt;
}

// Takes in every line of one input; false, told, at the first it cannot.
bool mergeInput(Merge& merge, const std::string& file, std::istream& in)
{
    std::string line;
    std::uint64_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const auto why = takeLine(merge, line, number)) {
            message(merge.console, file + ":" + std::to_string(number), *why);
            return false;
        }
    }
    if (in.bad()) {
        message(merge.console, file, std::string("cannot read: ") + std::strerror(errno));
        return false;
    }
    if (merge.run.read > 0 || merge.run.failed > 0) {
        message(merge.console, file + ":" + std::to_string(merge.runStart),
                "no summary after this class and those that follow it: a run cut short?");
        return false;
    }
    return true;
}

int mergeRuns(const std::vector<std::string>& files, bool jsonl, OutputStream& out, Console& console)
{
    CheckTally total;
    total.jsonl = jsonl;
    Merge merge{total, out, console, std::nullopt};
    for (const std::string& file : files) {
        merge.run = CheckTally{};
        if (file == "-") {
            if (!mergeInput(merge, "standard input", std::cin))
                return 2;
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            message(console, file, std::string("cannot open: ") + std::strerror(errno));
            return 2;
        }
        if (!mergeInput(merge, file, in))
            return 2;
    }
    writeSummary(out, total);
    return total.allIdentical() ? 0 : 1;
}
}  // namespace

int mergeInto(const ClassContext& context, const ListRequest& request, std::FILE* out)
{
    RunOutput output;
    if (!output.open(context.console, request.output, out))
        return 1;
    try {
        const int status = mergeRuns(request.files, request.format == OutputFormat::Jsonl, output.stream(),
                                     context.console);
        if (status == 2 && output.isFile())
            return status;   // the output file goes with it
        output.finish();
        return status;
    } catch (const OutputFailed& failure) {
        message(context.console, failure.name, failure.text());
        return 1;
    }
}

}  // namespace listing
