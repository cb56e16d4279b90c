#include "io/Console.h"

#include <bitset>

#include "io/ClassOutput.h"
#include "io/OutputStream.h"

namespace {
OutputStream& discard()
{
    static OutputStream nothing;
    return nothing;
}
OutputStream* consoleStream = nullptr;
std::bitset<static_cast<std::size_t>(Report::Count)> reported;
}

void Console::setStream(OutputStream* stream)
{
    consoleStream = stream;
}

void Console::write(std::string_view text)
{
    ClassOutput::writeConsole(consoleStream ? *consoleStream : discard(), text);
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

bool Console::flush()
{
    return consoleStream ? consoleStream->flush() : true;
}

void Console::reset()
{
    consoleStream = nullptr;
    reported.reset();
}
