#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "io/OutputStream.h"
#include "run/OutputFiles.h"

class Console;

namespace listing {

// Where a run writes what it writes: standard output, or the file the
// command line names (-o), made for the run.
class RunOutput {
public:
    // Opens `path`, or takes `standardOutput` when it is empty; false when
    // the file cannot be opened (told on the console).
    bool open(Console& console, const std::string& path, std::FILE* standardOutput);
    OutputStream& stream() { return standard_ ? *standard_ : file_->stream(); }
    // The name a failed write is told under.
    const std::string& name() const { return name_; }
    // Ends the output: the file placed at its name (OutputFile::finish), or
    // standard output flushed; throws OutputFailed when a write failed.
    void finish();
    // Whether it is a file: one never finished is taken away.
    bool isFile() const { return file_.has_value(); }

private:
    std::optional<OutputStream> standard_;
    std::optional<OutputFile> file_;
    std::string name_;
};

}  // namespace listing
