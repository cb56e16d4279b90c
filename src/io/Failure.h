#pragma once

#include <string>
#include <string_view>

class Console;

// A failure message: raised by the operation that fails and caught by the
// driver once per phase, which prints it after the phase's prefix.
struct FailureMessage {
    std::string text;
};

// A fatal stop: the console text has already been written; the run ends
// with this status. The driver is the only place that catches it, so tests
// and the fuzz target can run many inputs in one process.
struct FatalStop {
    int status;
};

// Writes the text on the console and ends the run with the status.
[[noreturn]] void fatalStop(Console& console, std::string_view consoleText, int status);

// Raises the failure message "reached EOF".
[[noreturn]] void failReachedEof();
