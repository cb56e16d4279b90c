#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class Console;
class OutputStream;

// The messages of the commands that name their program and file:
// "PROGRAM: FILE: text", on the console of the run.
namespace listing {

// "PROGRAM: FILE: ", before each line of a message about `file`.
std::string messagePrefix(const Console& console, std::string_view file);

// A message about `file`, on the console of the run.
void message(Console& console, std::string_view file, std::string_view text);

// "PROGRAM: text" and the hint to --help, on `errors`; returns 2, the
// status of a usage error.
int usageError(std::FILE* errors, std::string_view program, const std::string& text);

// A write to one of the run's outputs failed: the run ends at once, and this
// is its one message.
struct OutputFailed {
    std::string name;   // the output
    int error = 0;      // the errno of the write; 0 when none was told

    std::string text() const;   // "cannot write: " and what the system said
};

// Throws OutputFailed when a write to `stream`, the output `name`, failed.
void endIfFailed(const OutputStream& stream, const std::string& name);

}  // namespace listing
