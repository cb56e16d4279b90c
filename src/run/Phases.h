#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "core/ListingOptions.h"

class ClassInput;
class ClassOutput;
class OutputStream;

// The file the class is written back to.
inline constexpr const char* codeFileName = "Plim.plim";

// Runs the parse, print and generate-code phases and the end test on the
// input and outputs, the listing written by `out`, reporting failures on
// the console. Returns the exit status. `listingName` names the listing in
// write-error messages.
int runPhases(ClassInput& in, ClassOutput& out, OutputStream& listing, OutputStream& code,
              const std::string& listingName);

// Sets all process-wide state back to its start-up values.
void resetProcessState();

// One run over bytes in memory, with the listing, the console and the code
// file kept apart in memory (as with a named listing file, without its box).
struct MemoryRun {
    int status = 0;
    std::string listing;
    std::string console;
    std::string code;
};
MemoryRun runInMemory(std::span<const std::uint8_t> input, bool braced, Reading reading = Reading::Early);
// The same over an open file read from its current position, as the program
// reads its input; `size` is the file's size when it is known.
MemoryRun runOnFile(std::FILE* input, std::optional<std::uint64_t> size, bool braced,
                    Reading reading = Reading::Early);
