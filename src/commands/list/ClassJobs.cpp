/*
 * Packs a class into a job for a worker, does the job there, and packs what was found for the
 * parent to unpack. A job goes from jobFrame to workOn, which opens the file or reads the archive
 * entry, has the class listed or checked, and returns the frame that readResult takes apart.
 * Frames carry no field names: flags in the first number say which fields follow, so each writer
 * and its reader must handle the same fields in the same order.
 */
#include "commands/list/ClassJobs.h"

#include <algorithm>
#include <vector>

#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/OutputStream.h"
#include "run/Archives.h"
#include "run/WorkerPool.h"

namespace listing {

namespace {

// A result's first number holds its flags and its status; the size and
// digest of the class's bytes follow when the run asks for them, and the
// texts and the failed write only when there is one of them, as most
// classes have nothing to tell: their result is a byte (34 more with a
// digest).
constexpr std::uint64_t listedFlag = 1;
constexpr std::uint64_t identicalFlag = 2;
constexpr std::uint64_t markedFlag = 4;
constexpr std::uint64_t assembledFlag = 8;
constexpr std::uint64_t toldFlag = 16;
constexpr std::uint64_t digestFlag = 32;
// The six flags fill bits 0 to 5 and the status starts at bit 6. Status 1 with only the listed
// flag is 1 << 6 | 1 = 65. Another flag needs this raised too, or it would overlap the status.
constexpr unsigned flagBits = 6;

// This must test every field that resultFrame writes after the told flag. One left out here would
// be lost whenever it was the only one set.
bool tellsAnything(const ClassResult& result)
{
    return !result.messages.empty() || !result.check.failure.empty() || !result.check.assembly.empty() ||
           !result.unreadable.empty() || !result.note.empty() || result.outputFailed;
}

std::string resultFrame(const ClassResult& result)
{
    const bool told = tellsAnything(result);
    FrameWriter frame;
    const std::uint64_t none = 0;
    // A checked class keeps the default status of 1, so one that is identical and assembled back,
    // with no marks, no digest and nothing to tell, gives 64 + 2 + 8 = 74.
    frame.small(static_cast<std::uint64_t>(result.status) << flagBits | (result.listed ? listedFlag : none) |
                (result.check.identical ? identicalFlag : none) | (result.check.marked ? markedFlag : none) |
                (result.check.assembled ? assembledFlag : none) | (told ? toldFlag : none) |
                (result.check.digest ? digestFlag : none));
    if (const auto& digest = result.check.digest) {
        const auto& sha256 = digest->sha256;
        frame.small(digest->size).smallText(std::string_view(reinterpret_cast<const char*>(sha256.data()), sha256.size()));
    }
    if (!told)
        return frame.take();
    // Once anything is told, all five texts are written, empty ones included, because the reader
    // knows them only by their position.
    frame.smallText(result.messages).smallText(result.check.failure).smallText(result.check.assembly);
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
            // Only the check's outcome is filled in here; the status and the listed flag keep
            // their defaults.
            result.check = checkClass(context, source, target);
        } else if (target.wanted) {
            // The listing goes straight to its own file, so no piece is sent and the listed flag
            // stays false.
            result.status = listIntoFile(context, source, target, {});
        } else {
            // Each run of the listing goes back as it is made, a buffer at a time.
            OutputStream listing([&](const char* data, std::size_t size) { piece(std::string_view(data, size)); });
            RunStreams streams{listing, "standard output", {}, headings};
            result.status = listClass(context, source, streams);
            result.listed = streams.listed;
            // Sends the last, partly filled buffer to the piece callback, so the whole listing has
            // been handed over before the result is returned. It stays inside the try so that a
            // failed write here is caught as well.
            listing.flush();
        }
    } catch (const OutputFailed& failure) {
        // The parent tells it and ends the run.
        result.outputFailed = failure;
    }
}
}  // namespace

// Reads in the order in which resultFrame writes. Fields that the flags leave out keep their
// defaults, so a result with nothing told has empty texts and no failed write.
ClassResult readResult(std::string_view bytes)
{
    FrameReader frame(bytes);
    ClassResult result;
    const std::uint64_t head = frame.small();
    result.status = static_cast<int>(head >> flagBits);
    result.listed = (head & listedFlag) != 0;
    result.check.identical = (head & identicalFlag) != 0;
    result.check.marked = (head & markedFlag) != 0;
    result.check.assembled = (head & assembledFlag) != 0;
    if ((head & digestFlag) != 0) {
        ClassDigest digest;
        digest.size = frame.small();
        const std::string_view sha256 = frame.smallText();
        // The length comes from the frame, so it is compared first to keep the copy within the 32
        // bytes of the array.
        if (sha256.size() == digest.sha256.size())
            std::copy(sha256.begin(), sha256.end(), digest.sha256.begin());
        result.check.digest = digest;
    }
    if ((head & toldFlag) == 0)
        return result;
    result.messages = frame.smallText();
    result.check.failure = frame.smallText();
    result.check.assembly = frame.smallText();
    result.unreadable = frame.smallText();
    result.note = frame.smallText();
    // This number is 1 only when a failed write follows; its name and error code are read only
    // then.
    if (frame.small() != 0) {
        OutputFailed failure;
        failure.name = frame.smallText();
        failure.error = static_cast<int>(frame.small());
        result.outputFailed = failure;
    }
    return result;
}

// A job's first number holds its flags; what most classes have none of, a
// path apart from the name (an archive's), an entry, the entries of the
// archives it lies in, a listing target, follows the name only when there
// is one.
constexpr std::uint64_t inArchiveJob = 1;
constexpr std::uint64_t wantedJob = 2;
constexpr std::uint64_t regularOnlyJob = 4;
constexpr std::uint64_t pathApartJob = 8;
constexpr std::uint64_t targetJob = 16;
constexpr std::uint64_t nestedJob = 32;
constexpr std::uint64_t imageJob = 64;

// The optional fields follow the name in a fixed order: path, entry, enclosing entries, target.
// For entry 7 of an archive that is itself entry 3 of the file at another path, with no target,
// the flags are 1 + 8 + 32 = 41, followed by the name, the path, 7, the count 1, and 3.
void jobFrame(FrameWriter& frame, const ClassSource& source, const ListingTarget& target)
{
    const bool pathApart = source.path != source.name;
    // Kept apart from the wanted flag: a listing can be wanted without a path, and then the flag
    // alone goes over and the three texts stay empty on the other side.
    const bool targetTold = !target.path.empty() || !target.folder.empty() || !target.inside.empty();
    const std::uint64_t none = 0;
    frame.clear();
    frame.small((source.entry ? inArchiveJob : none) | (target.wanted ? wantedJob : none) |
                (source.regularOnly ? regularOnlyJob : none) | (pathApart ? pathApartJob : none) |
                (targetTold ? targetJob : none) | (source.within.empty() ? none : nestedJob) |
                (source.inImage ? imageJob : none));
    frame.smallText(source.name);
    if (pathApart)
        frame.smallText(source.path);
    if (source.entry)
        frame.small(*source.entry);
    if (!source.within.empty()) {
        frame.small(source.within.size());
        for (const std::uint64_t index : source.within)
            frame.small(index);
    }
    if (targetTold)
        frame.smallText(target.path).smallText(target.folder).smallText(target.inside);
}

// The fields must be taken out in the order in which jobFrame put them in, even those used only
// later, since each read moves on to the next field.
std::string workOn(std::string_view job, const WorkerTerms& terms, EntryReader& entries,
                   const std::function<void(std::string_view)>& piece)
{
    const bool check = terms.check;
    const bool headings = terms.headings;
    FrameReader frame(job);
    const std::uint64_t flags = frame.small();
    const std::string name(frame.smallText());
    // Without the flag the path is the name itself, which is how jobFrame leaves out a path equal
    // to it.
    const std::string path((flags & pathApartJob) != 0 ? frame.smallText() : std::string_view(name));
    const bool inArchive = (flags & inArchiveJob) != 0;
    const std::uint64_t entry = inArchive ? frame.small() : 0;
    // The cap keeps a number taken from the frame from deciding how much memory is allocated.
    std::vector<std::uint64_t> within((flags & nestedJob) != 0 ? std::min<std::uint64_t>(frame.small(), deepestArchive) : 0);
    for (std::uint64_t& index : within)
        index = frame.small();
    ListingTarget target;
    target.wanted = (flags & wantedJob) != 0;
    if ((flags & targetJob) != 0) {
        target.path = frame.smallText();
        target.folder = frame.smallText();
        target.inside = frame.smallText();
    }
    const bool regularOnly = (flags & regularOnlyJob) != 0;

    ClassResult result;
    // What the console writes while the class is worked on is gathered in the result, rather than
    // going to the worker's own standard error.
    OutputStream messages(&result.messages);
    Console console(&messages);
    console.setProgram(programName);
    const ClassContext context{terms.options, console, terms.digests};
    ClassSource source{name, nullptr, std::nullopt, {}, {}, path, std::nullopt, false, within};
    std::vector<std::uint8_t> bytes;
    if (inArchive) {
        source.entry = entry;
        source.inImage = (flags & imageJob) != 0;
        // When the entry can't be read the class is not worked on, and the result goes back with
        // the reason and the default status of 1.
        if (entries.read(source, bytes, result.unreadable)) {
            source.bytes = bytes;
            workOnSource(context, source, target, check, headings, result, piece);
        }
    } else {
        const OpenedClassFile opened = openClassFile(path, regularOnly);
        source.file = opened.file;
        source.size = opened.size;
        // With no file open the work is skipped, and the reason goes back as a note for a skipped
        // file, or as unreadable otherwise.
        if (source.file) {
            workOnSource(context, source, target, check, headings, result, piece);
            std::fclose(source.file);
        }
        (opened.skipped ? result.note : result.unreadable) = opened.reason;
    }
    // Must come before the result is packed, or messages still in the stream's buffer would be
    // missing from it.
    messages.flush();
    return resultFrame(result);
}

}  // namespace listing
