/*
 * Passes messages to the run's stream, whole or split into prefixed lines, by way of the attached
 * listing writer when there is one.
 */
#include "io/Console.h"

#include "io/ClassOutput.h"
#include "io/OutputStream.h"

ClassOutput* Console::attach(ClassOutput* writer)
{
    ClassOutput* const before = listingWriter_;
    listingWriter_ = writer;
    return before;
}

void Console::writeThrough(std::string_view text)
{
    if (listingWriter_)
        listingWriter_->writeConsole(*stream_, text);
    else
        stream_->write(text);
}

void Console::write(std::string_view text)
{
    if (!stream_)
        return;
    // With prefix "p: ", "a\n\nb" becomes "p: a\np: b\n": the last line gains a line end.
    if (linePrefix_.empty()) {
        writeThrough(text);
        return;
    }
    std::string lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) {
            lines += linePrefix_;
            lines += line;
            lines += '\n';
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    writeThrough(lines);
}

void Console::reportOnce(Report which, std::string_view text)
{
    if (!pending(which))
        return;
    // Marked even when no stream is set and write drops the text.
    reported_.set(static_cast<std::size_t>(which));
    write(text);
}
