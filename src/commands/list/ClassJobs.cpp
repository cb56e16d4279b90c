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
    frame.small(static_cast<std::uint64_t>(result.status)).small(result.listed ? 1 : 0);
    frame.smallText(result.messages);
    frame.smallText(result.check.failure).small(result.check.identical ? 1 : 0).small(result.check.marked ? 1 : 0);
    frame.smallText(result.unreadable).smallText(result.note);
    frame.small(result.outputFailed ? 1 : 0);
    if (result.outputFailed)
        frame.smallText(result.outputFailed->name).small(static_cast<std::uint64_t>(result.outputFailed->error));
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
    result.status = static_cast<int>(frame.small());
    result.listed = frame.small() != 0;
    result.messages = frame.smallText();
    result.check.failure = frame.smallText();
    result.check.identical = frame.small() != 0;
    result.check.marked = frame.small() != 0;
    result.unreadable = frame.smallText();
    result.note = frame.smallText();
    if (frame.small() != 0) {
        OutputFailed failure;
        failure.name = frame.smallText();
        failure.error = static_cast<int>(frame.small());
        result.outputFailed = failure;
    }
    return result;
}

std::string jobFrame(const ClassSource& source, const ListingTarget& target)
{
    FrameWriter frame(source.name.size() + source.path.size() + target.path.size() + target.folder.size() +
                      target.inside.size() + 10 * 3);   // three bytes tell any length up to 2 MiB
    frame.smallText(source.name).smallText(source.path).small(source.entry ? 1 : 0).small(source.entry.value_or(0));
    frame.small(target.wanted ? 1 : 0).smallText(target.path).smallText(target.folder).smallText(target.inside);
    frame.small(source.regularOnly ? 1 : 0);
    return frame.take();
}

std::string workOn(std::string_view job, const ListingOptions& options, bool check, bool headings,
                   EntryReader& entries, const std::function<void(std::string_view)>& piece)
{
    FrameReader frame(job);
    const std::string name(frame.smallText());
    const std::string path(frame.smallText());
    const bool inArchive = frame.small() != 0;
    const std::uint64_t entry = frame.small();
    ListingTarget target;
    target.wanted = frame.small() != 0;
    target.path = frame.smallText();
    target.folder = frame.smallText();
    target.inside = frame.smallText();
    const bool regularOnly = frame.small() != 0;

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
