/*
 * Runs the phases of one class and turns what they throw into a message against the class's name,
 * a short kind and a return of false. The read phase also checks the magic, and does so before a
 * failure of the read is reported. In a check, the kind becomes the outcome's failure, under which
 * the tally counts the class, unless the magic was foreign. The other functions refuse files that
 * are too large and read a class file whole before its phases start.
 */
#include "commands/list/ClassPhases.h"

#include <cstring>
#include <new>

#include "classfile/ClassFile.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/OutputStream.h"

namespace listing {

namespace {

constexpr std::uint32_t classMagic = 0xCAFEBABE;
}  // namespace

// True only when the message was written, which needs the current reading and at least four bytes
// read.
bool ListPhases::toldForeignMagic() const
{
    // Fewer than four bytes read: the read failed on the magic itself.
    if (!in_.current() || in_.bytesRead() < 4 || classFile_.magic() == classMagic)
        return false;
    message(in_.console(), name_, "not a class file: its magic is 0x" + text::upperHex(classFile_.magic(), 8) +
                                      ", expected 0xCAFEBABE (at offset 0x0000)");
    return true;
}

bool ListPhases::runPhase(Phase phase, const std::function<void()>& body)
{
    if (phase != Phase::Read)
        return runBody(body);
    // The magic is looked at inside the body given to runBody, whose handlers report a failure
    // only after the rethrow. That puts the magic's message first, and each way out of the read
    // tells it once.
    return runBody([&] {
        try {
            body();
        } catch (...) {
            foreign = toldForeignMagic();
            throw;
        }
        foreign = toldForeignMagic();
    });
}

// Exceptions of types not caught here pass through to the caller. After a success the kind is left
// as it was.
bool ListPhases::runBody(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const FailureMessage& failure) {
        message(in_.console(), name_, failureText(in_, failure));
        kind = failureKind(in_, failure);
    } catch (const FatalStop&) {
        // Its console text, prefixed like every message, is already out.
        kind = "stopped";
    } catch (const std::bad_alloc&) {
        message(in_.console(), name_, notEnoughMemory);
        kind = notEnoughMemory;
    }
    return false;
}

// Only tells the message and leaves the kind alone; the check's override calls this and then sets
// a kind of its own.
void ListPhases::notAtEnd(const ClassInput& in, std::uint32_t end)
{
    if (in.current())
        message(in.console(), name_, "bytes after the end of the class, where the file should end (at offset 0x" +
                                         text::upperHex(end, 4) + ")");
    else
        message(in.console(), name_, "bytes after the end of the class, from offset " + text::decimalAndHex(end, 2));
}
// Once the input has run out, the failure's own text is dropped for one saying the class was cut
// short, with the offset reached.
std::string failureText(const ClassInput& in, const FailureMessage& failure)
{
    if (!in.endReached())
        return failure.text;
    if (!in.current())
        return "cut short at offset " + text::decimalAndHex(in.bytesRead(), 2) +
               ": the class needs more bytes than the file holds";
    return "cut short: the class needs more bytes than the file holds (at offset 0x" +
           text::upperHex(in.bytesRead(), 4) + ")";
}

std::string failureKind(const ClassInput& in, const FailureMessage& failure)
{
    if (in.endReached())
        return "cut short";
    // This relies on how the message begins: with other wording, these failures would be counted
    // as "other".
    if (failure.text.starts_with("unknown constant pool tag"))
        return "unknown pool tag";
    return "other";
}

bool refusedAsTooLarge(Console& console, const ClassSource& source)
{
    // A source with no file or no known size isn't refused here, nor is one of exactly the largest
    // size. For an unknown size, the limit is met while reading in readClassFile.
    if (!source.file || !source.size || *source.size <= largestEntry)
        return false;
    message(console, source.name, "its size of " + std::to_string(*source.size) +
                             " bytes is more than a class can be (256 MiB); not read");
    return true;
}

// The bytes of a class file read whole, at most largestEntry of them. A
// file of known size is a regular file this process opened, never standard
// input, and nothing of it has been read yet.
bool readClassFile(Console& console, const ClassSource& source, std::vector<std::uint8_t>& bytes)
{
    switch (source.size ? readWholeUnread(source.file, bytes) : readWholeFile(source.file, bytes)) {
    case WholeRead::Done:
        return true;
    case WholeRead::TooLarge:
        message(console, source.name, "it holds more than a class can be (256 MiB); not read");
        return false;
    case WholeRead::Failed:
        break;
    }
    message(console, source.name, "cannot read it whole (read error, or more than 256 MiB)");
    return false;
}

void ranOutOfMemory(Console& console, const std::string& name)
{
    message(console, name, notEnoughMemory);
}

}  // namespace listing
