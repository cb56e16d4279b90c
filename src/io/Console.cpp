#include "io/Console.h"

#include "io/OutputStream.h"

namespace {
OutputStream& discard()
{
    static OutputStream nothing;
    return nothing;
}
OutputStream* consoleStream = nullptr;
}

void Console::setStream(OutputStream* stream)
{
    consoleStream = stream;
}

void Console::write(std::string_view text)
{
    (consoleStream ? *consoleStream : discard()).write(text);
}

bool Console::flush()
{
    return consoleStream ? consoleStream->flush() : true;
}

void Console::reset()
{
    consoleStream = nullptr;
}
