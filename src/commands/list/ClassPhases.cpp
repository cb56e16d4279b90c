#include "commands/list/ClassPhases.h"

#include <cstring>

#include "classfile/ClassFile.h"
#include "core/ListingOptions.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/OutputStream.h"

namespace listing {

namespace {
constexpr std::string_view programName = "tumbex-list";

constexpr std::uint32_t classMagic = 0xCAFEBABE;

// In the current reading, a class whose first four bytes are not the magic
// of class files is told once, before any other fault of its read; true
// then. The class is still listed: damaged classes are listed on purpose.
bool toldForeignMagic(const ClassInput& in, const std::string& name, const ClassFile& classFile)
{
    // Fewer than four bytes read: the read failed on the magic itself.
    if (!in.current() || in.bytesRead() < 4 || classFile.magic == classMagic)
        return false;
    message(name, "not a class file: its magic is 0x" + text::upperHex(classFile.magic, 8) +
                      ", expected 0xCAFEBABE (at offset 0x0000)");
    return true;
}
}  // namespace

std::string messagePrefix(std::string_view file)
{
    std::string prefix(programName);
    prefix += ": ";
    prefix += file;
    prefix += ": ";
    return prefix;
}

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
    if (failure.text.starts_with("unknown constant pool tag"))
        return "unknown pool tag";
    return "other";
}

bool readClass(ClassInput& in, const std::string& name, ClassFile& classFile, bool& foreign, std::string* kind)
{
    return runPhase(
        in, name,
        [&] {
            try {
                classFile.read(in);
            } catch (...) {
                foreign = toldForeignMagic(in, name, classFile);
                throw;
            }
            foreign = toldForeignMagic(in, name, classFile);
        },
        kind);
}

bool endsWhereTheClassEnds(ClassInput& in, ClassOutput& out, const std::string& name)
{
    const std::uint32_t end = in.bytesRead();
    if (!in.atEnd()) {
        if (in.current())
            message(name, "bytes after the end of the class, where the file should end (at offset 0x" +
                              text::upperHex(end, 4) + ")");
        else
            message(name, "bytes after the end of the class, from offset " + text::decimalAndHex(end, 2));
        return false;
    }
    out.printString("/* --- END --- */");
    return true;
}

bool refusedAsTooLarge(const ClassSource& source)
{
    if (!source.file || !source.size || *source.size <= largestEntry)
        return false;
    message(source.name, "its size of " + std::to_string(*source.size) +
                             " bytes is more than a class can be (256 MiB); not read");
    return true;
}

// The bytes of a class file read whole, at most largestEntry of them.
bool readClassFile(const ClassSource& source, std::vector<std::uint8_t>& bytes)
{
    switch (readWholeFile(source.file, bytes)) {
    case WholeRead::Done:
        return true;
    case WholeRead::TooLarge:
        message(source.name, "it holds more than a class can be (256 MiB); not read");
        return false;
    case WholeRead::Failed:
        break;
    }
    message(source.name, "cannot read it whole (read error, or more than 256 MiB)");
    return false;
}

// A message about `file`, on the console of the run.
void message(std::string_view file, std::string_view text)
{
    Console::setLinePrefix(messagePrefix(file));
    Console::write(text);
}

std::string OutputFailed::text() const
{
    return error != 0 ? std::string("cannot write: ") + std::strerror(error) : std::string("cannot write");
}

void endIfFailed(const OutputStream& stream, const std::string& name)
{
    if (stream.failed())
        throw OutputFailed{name, stream.error()};
}

void ranOutOfMemory(const std::string& name)
{
    message(name, notEnoughMemory);
}

}  // namespace listing
