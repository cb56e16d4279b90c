#include "commands/list/ClassWork.h"

#include <new>
#include <optional>
#include <vector>

#include "classfile/ClassFile.h"
#include "commands/list/ClassPhases.h"
#include "run/OutputFiles.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Console.h"
#include "io/OutputStream.h"
#include "run/Phases.h"

namespace listing {

namespace {
void writeHeading(RunStreams& streams, const std::string& file)
{
    // The listing before it ends without a line end.
    if (streams.listed)
        streams.listing.write("\n\n");
    streams.listing.write("==> " + file + " <==\n");
}

// tumbex-list's listing of one class: a heading before it when the run
// has several, the listing's write errors end the run, and the class
// written back to the file named for it, opened only once the class has
// been listed. A class only partly written is of no use: it never takes the
// place of what was at the name.
class ListingPhases final : public ListPhases {
public:
    ListingPhases(const ClassContext& context, const ClassInput& in, const std::string& name,
                  const ClassFile& classFile, RunStreams& streams)
        : ListPhases(in, name, classFile), context_(context), streams_(streams)
    {
    }

    void beforeListing() override
    {
        // A JSON document names its class itself.
        if (streams_.headings && !context_.options.json())
            writeHeading(streams_, name());
        streams_.listed = true;
    }
    void endListing() override { streams_.listing.flush(); }
    void afterListing() override { endIfFailed(streams_.listing, streams_.listingName); }
    bool openCode(CodeSink*& sink) override
    {
        if (streams_.writeBackName.empty())
            return true;
        file_.emplace(context_.console, streams_.writeBackName);
        if (!file_->opened())
            return false;
        sink_.emplace(file_->stream(), context_.console);
        sink = &*sink_;
        return true;
    }
    void closeCode(bool written) override
    {
        if (written) {
            file_->finish();
        } else {
            file_->stream().flush();
            endIfFailed(file_->stream(), streams_.writeBackName);
        }
    }

private:
    const ClassContext& context_;
    RunStreams& streams_;
    std::optional<OutputFile> file_;
    std::optional<CodeSink> sink_;
};

// Reads, lists and perhaps writes back the class open on `input`. Returns
// the file's exit status.
int listWhole(const ClassContext& context, const ClassSource& source, RunStreams& streams)
{
    const std::string& name = source.name;
    if (refusedAsTooLarge(context.console, source))
        return 1;
    // A stream of unknown size (a pipe, a device) is read whole first, so
    // that the cap on a class holds for it as for a file of known size.
    std::vector<std::uint8_t> streamed;
    const bool fromStream = source.file && !source.size;
    if (fromStream && !readClassFile(context.console, source, streamed))
        return 1;
    context.console.setLinePrefix(messagePrefix(context.console, name));
    context.console.clearReports();
    ClassFile classFile;
    ClassInput classInput(context.console, fromStream ? nullptr : source.file, source.size, context.options.reading);
    if (!source.file)
        classInput.setMemory(source.bytes.data(), source.bytes.size());
    else if (fromStream)
        classInput.setMemory(streamed.data(), streamed.size());
    ClassOutput classOutput(streams.listing, context.options, context.console);
    classOutput.setDocumentName(name);
    ListingPhases phases(context, classInput, name, classFile, streams);
    return runClassPhases(classFile, classInput, classOutput, phases) && !phases.foreign ? 0 : 1;
}
}  // namespace

int listClass(const ClassContext& context, const ClassSource& source, RunStreams& streams)
{
    try {
        return listWhole(context, source, streams);
    } catch (const std::bad_alloc&) {
        ranOutOfMemory(context.console, source.name);
        return 1;
    }
}

std::string catchMessages(Console& console, OutputStream& errors, const std::function<void()>& work)
{
    std::string caught;
    {
        OutputStream stream(&caught);
        // The console's own stream again, whichever way `work` ends.
        struct Restore {
            Console& console;
            OutputStream& errors;
            ~Restore() { console.setStream(&errors); }
        } restore{console, errors};
        console.setStream(&stream);
        work();
        stream.flush();
    }
    errors.write(caught);
    return caught;
}

// The class listed into its own file below the output folder.
int listIntoFile(const ClassContext& context, const ClassSource& source, const ListingTarget& target,
                 const std::string& writeBackName)
{
    OutputFile file(context.console, target.folder, target.inside, target.path, source.name);
    if (!file.opened())
        return 1;
    RunStreams own{file.stream(), target.path, writeBackName};
    const int status = listClass(context, source, own);
    file.finish();
    return status;
}

}  // namespace listing
