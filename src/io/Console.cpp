#include "io/Console.h"

#include <bitset>
#include <string>

#include "io/ClassOutput.h"
#include "io/OutputStream.h"

namespace {
OutputStream* consoleStream = nullptr;
std::string linePrefix;
std::bitset<static_cast<std::size_t>(Report::Count)> reported;
ClassOutput* listingWriter = nullptr;
}

ClassOutput* Console::attach(ClassOutput* writer)
{
    ClassOutput* const before = listingWriter;
    listingWriter = writer;
    return before;
}

namespace {
void writeThrough(OutputStream& stream, std::string_view text)
{
    if (listingWriter)
        listingWriter->writeConsole(stream, text);
    else
        stream.write(text);
}
}

void Console::setStream(OutputStream* stream)
{
    consoleStream = stream;
}

void Console::setLinePrefix(std::string_view prefix)
{
    linePrefix = prefix;
}

namespace {
std::string prefixLines(std::string_view text)
{
    std::string lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) {
            lines += linePrefix;
            lines += line;
            lines += '\n';
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}
}

void Console::write(std::string_view text)
{
    if (!consoleStream)
        return;
    if (linePrefix.empty())
        writeThrough(*consoleStream, text);
    else
        writeThrough(*consoleStream, prefixLines(text));
}

bool Console::pending(Report which)
{
    return !reported[static_cast<std::size_t>(which)];
}

void Console::reportOnce(Report which, std::string_view text)
{
    if (!pending(which))
        return;
    reported.set(static_cast<std::size_t>(which));
    write(text);
}

void Console::reset()
{
    consoleStream = nullptr;
    linePrefix.clear();
    reported.reset();
}

void Console::clearReports()
{
    reported.reset();
}
