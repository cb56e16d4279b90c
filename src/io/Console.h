#pragma once

#include <string_view>

class OutputStream;

// The reports that a run writes once, for the first fault of their kind.
enum class Report { IllegalLookup, MissingLocal, DamagedAttribute, Count };

// The console: banner, usage, open failures, phase errors and reports.
// When the listing goes to standard output, the console is the listing's
// own stream, so both keep the order in which they were written.
class Console {
public:
    static void setStream(OutputStream* stream);
    static void write(std::string_view text);
    // True until the report has been written in this run.
    static bool pending(Report which);
    // Writes the report if it is still pending.
    static void reportOnce(Report which, std::string_view text);
    static bool flush();
    // No stream, and every report pending again.
    static void reset();
};
