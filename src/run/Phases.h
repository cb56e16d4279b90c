#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/ListingOptions.h"

class ClassFile;
class ClassInput;
class ClassOutput;
class CodeSink;
class Console;
class OutputStream;

// The file the class is written back to.
inline constexpr const char* codeFileName = "Plim.plim";

// What a command makes of the phases of one class: how a phase is run and
// its failure told, and what the command does around them. The sequence
// itself is the same for every command (runClassPhases).
class PhaseCommand {
public:
    enum class Phase { Read, List, WriteBack };

    // Runs the body of one phase and tells its failure in the command's
    // terms; false when it failed.
    virtual bool runPhase(Phase phase, const std::function<void()>& body) = 0;
    // Once the class has been read, before its listing.
    virtual void beforeListing() {}
    // Inside the list phase, once the class has been listed.
    virtual void endListing() {}
    // After the list phase, whether it worked or not.
    virtual void afterListing() {}
    // The sink the class is written back to, opened once it has been
    // listed: null when nothing is written back. False when it could not be
    // opened (the command has told why): then the class has failed.
    virtual bool openCode(CodeSink*& sink) = 0;
    // Inside the write-back phase, once the class has been written back.
    virtual void endCode() {}
    // After the write-back phase, whether it worked or not.
    virtual void closeCode(bool /*written*/) {}
    // Bytes follow the class in its input, from `end` on.
    virtual void notAtEnd(const ClassInput& in, std::uint32_t end) = 0;

protected:
    ~PhaseCommand() = default;
};

// The phases of one class, in order: read by `in`, listed by `out`, written
// back, and the end test, whose success ends the listing with its end line.
// Returns true when every one worked.
bool runClassPhases(ClassFile& classFile, ClassInput& in, ClassOutput& out, PhaseCommand& command);

// Tumbex's run of the phases on the input and outputs, the listing written
// by `out`, reporting failures on the console. Returns the exit status.
// `listingName` names the listing in write-error messages.
int runPhases(ClassInput& in, ClassOutput& out, OutputStream& listing, OutputStream& code,
              const std::string& listingName);

// One run over bytes in memory, with the listing, the console and the code
// file kept apart in memory (as with a named listing file, without its box).
struct MemoryRun {
    int status = 0;
    std::string listing;
    std::string console;
    std::string code;
};
// `format`: the listing, or the JSON view (the current reading's).
MemoryRun runInMemory(std::span<const std::uint8_t> input, bool braced, Reading reading = Reading::Early,
                      OutputFormat format = OutputFormat::Listing);
// The same over an open file read from its current position, as the program
// reads its input; `size` is the file's size when it is known.
MemoryRun runOnFile(std::FILE* input, std::optional<std::uint64_t> size, bool braced,
                    Reading reading = Reading::Early);
