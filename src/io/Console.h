#pragma once

#include <string_view>

class ClassOutput;
class OutputStream;

// The reports that a run writes once, for the first fault of their kind.
enum class Report { IllegalLookup, MissingLocal, ReferenceKind, DamagedAttribute, Count };

// The console: banner, usage, open failures, phase errors and reports.
// When the listing goes to standard output, the console is the listing's
// own stream, so both keep the order in which they were written.
class Console {
public:
    static void setStream(OutputStream* stream);
    // Every line written from now on starts with `prefix`, and empty lines
    // are left out: the form of messages that name their program and file.
    static void setLinePrefix(std::string_view prefix);
    static void write(std::string_view text);
    // The listing writer that holds texts back while one of its lines is
    // under way on the console's stream; returns the one it replaces.
    static ClassOutput* attach(ClassOutput* writer);
    // True until the report has been written in this run.
    static bool pending(Report which);
    // Writes the report if it is still pending.
    static void reportOnce(Report which, std::string_view text);
    // No stream and no prefix, and every report pending again.
    static void reset();
    // Every report pending again, for the next input of the same run.
    static void clearReports();
};
