#include "commands/list/ClassJobs.h"

#include <vector>

#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/FileIdentity.h"
#include "io/OutputStream.h"
#include "run/WorkerPool.h"

namespace listing {

namespace {

std::string resultFrame(const ClassResult& result)
{
    FrameWriter frame;
    frame.number(static_cast<std::uint64_t>(result.status)).number(result.listed ? 1 : 0);
    frame.text(result.messages);
    frame.text(result.check.failure).number(result.check.identical ? 1 : 0).number(result.check.marked ? 1 : 0);
    frame.text(result.unreadable).text(result.note);
    frame.number(result.outputFailed ? 1 : 0);
    if (result.outputFailed)
        frame.text(result.outputFailed->name).number(static_cast<std::uint64_t>(result.outputFailed->error));
    return frame.take();
}

// The class that a job names, listed or checked as in the parent.
void workOnSource(const ClassContext& context, const ClassSource& source, const ListingTarget& target, bool check,
                  bool headings, ClassResult& result, const std::function<void(std::string_view)>& piece)
{
    try {
        if (check) {
            result.check = checkClass(context, source, target);
        } else if (target.wanted) {
            result.status = listIntoFile(context, source, target, {});
        } else {
            // Each run of the listing goes back as it is made, a buffer at a time.
            OutputStream listing([&](const char* data, std::size_t size) { piece(std::string_view(data, size)); });
            RunStreams streams{listing, "standard output", {}, headings};
            result.status = listClass(context, source, streams);
            result.listed = streams.listed;
            listing.flush();
        }
    } catch (const OutputFailed& failure) {
        // The parent tells it and ends the run.
        result.outputFailed = failure;
    }
}
}  // namespace

ClassResult readResult(std::string_view bytes)
{
    FrameReader frame(bytes);
    ClassResult result;
    result.status = static_cast<int>(frame.number());
    result.listed = frame.number() != 0;
    result.messages = frame.text();
    result.check.failure = frame.text();
    result.check.identical = frame.number() != 0;
    result.check.marked = frame.number() != 0;
    result.unreadable = frame.text();
    result.note = frame.text();
    if (frame.number() != 0) {
        OutputFailed failure;
        failure.name = frame.text();
        failure.error = static_cast<int>(frame.number());
        result.outputFailed = failure;
    }
    return result;
}

std::string jobFrame(const ClassSource& source, const ListingTarget& target)
{
    FrameWriter frame(source.name.size() + source.path.size() + target.path.size() + target.folder.size() +
                      target.inside.size() + 10 * 8);
    frame.text(source.name).text(source.path).number(source.entry ? 1 : 0).number(source.entry.value_or(0));
    frame.number(target.wanted ? 1 : 0).text(target.path).text(target.folder).text(target.inside);
    frame.number(source.regularOnly ? 1 : 0);
    return frame.take();
}

std::string workOn(std::string_view job, const ListingOptions& options, bool check, bool headings,
                   EntryReader& entries, const std::function<void(std::string_view)>& piece)
{
    FrameReader frame(job);
    const std::string name(frame.text());
    const std::string path(frame.text());
    const bool inArchive = frame.number() != 0;
    const std::uint64_t entry = frame.number();
    ListingTarget target;
    target.wanted = frame.number() != 0;
    target.path = frame.text();
    target.folder = frame.text();
    target.inside = frame.text();
    const bool regularOnly = frame.number() != 0;

    ClassResult result;
    OutputStream messages(&result.messages);
    Console console(&messages);
    const ClassContext context{options, console};
    ClassSource source{name, nullptr, std::nullopt, {}, {}, path, std::nullopt};
    std::vector<std::uint8_t> bytes;
    if (inArchive) {
        if (entries.read(path, entry, bytes, result.unreadable)) {
            source.bytes = bytes;
            workOnSource(context, source, target, check, headings, result, piece);
        }
    } else {
        std::string reason;
        bool skipped = false;
        source.file = openClassFile(path, regularOnly, reason, skipped);
        if (source.file) {
            source.size = regularFileSize(path.c_str());
            workOnSource(context, source, target, check, headings, result, piece);
            std::fclose(source.file);
        }
        (skipped ? result.note : result.unreadable) = reason;
    }
    messages.flush();
    return resultFrame(result);
}

}  // namespace listing
