#include "commands/list/ClassWork.h"

#include <new>
#include <vector>

#include "classfile/ClassFile.h"
#include "commands/list/ClassPhases.h"
#include "commands/list/OutputFiles.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Console.h"
#include "io/OutputStream.h"

namespace listing {

namespace {
void writeHeading(RunStreams& streams, const std::string& file)
{
    // The listing before it ends without a line end.
    if (streams.listed)
        streams.listing.write("\n\n");
    streams.listing.write("==> " + file + " <==\n");
}

// The class written back to the file named for it, opened only now, once
// the class has been read. A class only partly written is of no use: it
// never takes the place of what was at the name.
bool writeBack(const ClassInput& in, const std::string& name, const ClassFile& classFile, const RunStreams& streams)
{
    OutputFile file(streams.writeBackName);
    if (!file.opened())
        return false;
    CodeSink sink(file.stream());
    const bool dumped = runPhase(in, name, [&] { classFile.dump(sink); });
    if (dumped) {
        file.finish();
    } else {
        file.stream().flush();
        endIfFailed(file.stream(), streams.writeBackName);
    }
    return dumped;
}

// Reads, lists and perhaps writes back the class open on `input`. Returns
// the file's exit status.
int listWhole(const ClassSource& source, RunStreams& streams)
{
    const std::string& name = source.name;
    if (refusedAsTooLarge(source))
        return 1;
    // A stream of unknown size (a pipe, a device) is read whole first, so
    // that the cap on a class holds for it as for a file of known size.
    std::vector<std::uint8_t> streamed;
    const bool fromStream = source.file && !source.size;
    if (fromStream && !readClassFile(source, streamed))
        return 1;
    Console::setLinePrefix(messagePrefix(name));
    Console::clearReports();
    ClassFile classFile;
    ClassInput classInput(fromStream ? nullptr : source.file, source.size, listingOptions.reading);
    if (!source.file)
        classInput.setMemory(source.bytes.data(), source.bytes.size());
    else if (fromStream)
        classInput.setMemory(streamed.data(), streamed.size());
    const ReportedInput reported(classInput);
    ClassOutput classOutput(&streams.listing, listingOptions);

    int status = 1;
    bool foreign = false;
    if (readClass(classInput, name, classFile, foreign)) {
        if (streams.headings)
            writeHeading(streams, name);
        streams.listed = true;
        const bool printed = runPhase(classInput, name, [&] {
            classFile.print(classOutput);
            classOutput.releaseConsole();
            streams.listing.flush();
        });
        endIfFailed(streams.listing, streams.listingName);
        const bool written =
            printed && (streams.writeBackName.empty() || writeBack(classInput, name, classFile, streams));
        if (written && endsWhereTheClassEnds(classInput, classOutput, name) && !foreign)
            status = 0;
    }
    classOutput.releaseConsole();
    return status;
}
}  // namespace

int listClass(const ClassSource& source, RunStreams& streams)
{
    try {
        return listWhole(source, streams);
    } catch (const std::bad_alloc&) {
        ranOutOfMemory(source.name);
        return 1;
    }
}

// The class listed into its own file below the output folder.
int listIntoFile(const ClassSource& source, const ListingTarget& target, const std::string& writeBackName)
{
    OutputFile file(target.folder, target.inside, target.path, source.name);
    if (!file.opened())
        return 1;
    RunStreams own{file.stream(), target.path, writeBackName};
    const int status = listClass(source, own);
    file.finish();
    return status;
}

}  // namespace listing
