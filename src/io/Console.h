#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

class ClassOutput;
class OutputStream;

// The reports that a run writes once, for the first fault of their kind.
enum class Report { IllegalLookup, MissingLocal, ReferenceKind, DamagedAttribute, Count };

// The console of a run: banner, usage, open failures, phase errors and the
// once-per-kind reports. When the listing goes to standard output, the
// console is the listing's own stream, so both keep the order in which they
// were written. The reader, the listing writer and the code sink each know
// the console of their run.
class Console {
public:
    explicit Console(OutputStream* stream = nullptr) : stream_(stream) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void setStream(OutputStream* stream) { stream_ = stream; }
    // The program whose messages the console writes ("tumbex-list").
    void setProgram(std::string_view program) { program_ = program; }
    std::string_view program() const { return program_; }
    // Every line written from now on starts with `prefix`, and empty lines
    // are left out: the form of messages that name their program and file.
    void setLinePrefix(std::string_view prefix) { linePrefix_ = prefix; }
    void write(std::string_view text);
    // The listing writer that holds texts back while one of its lines is
    // under way on the console's stream; returns the one it replaces.
    ClassOutput* attach(ClassOutput* writer);
    // True until the report has been written in this run.
    bool pending(Report which) const { return !reported_[static_cast<std::size_t>(which)]; }
    // Writes the report if it is still pending.
    void reportOnce(Report which, std::string_view text);
    // Every report pending again, for the next input of the same run.
    void clearReports() { reported_.reset(); }

private:
    void writeThrough(std::string_view text);

    OutputStream* stream_;
    std::string_view program_;
    std::string linePrefix_;
    std::bitset<static_cast<std::size_t>(Report::Count)> reported_;
    ClassOutput* listingWriter_ = nullptr;
};
