/*
 * Words the messages that name a program and file, for the run's console or an error stream, and
 * turns a failed output stream into an exception that carries its own text.
 */
#include "run/Messages.h"

#include <cstring>

#include "io/Console.h"
#include "io/OutputStream.h"

namespace listing {

std::string messagePrefix(const Console& console, std::string_view file)
{
    std::string prefix(console.program());
    prefix += ": ";
    prefix += file;
    prefix += ": ";
    return prefix;
}

void message(Console& console, std::string_view file, std::string_view text)
{
    console.setLinePrefix(messagePrefix(console, file));
    console.write(text);
}

int usageError(std::FILE* errors, std::string_view program, const std::string& text)
{
    // Copied because %s reads up to a null, which a string_view need not have at its end.
    const std::string name(program);
    std::fprintf(errors, "%s: %s\nTry '%s --help' for more information.\n", name.c_str(), text.c_str(), name.c_str());
    return 2;
}

std::string OutputFailed::text() const
{
    return error != 0 ? std::string("cannot write: ") + std::strerror(error) : std::string("cannot write");
}

void endIfFailed(const OutputStream& stream, const std::string& name)
{
    if (stream.failed())
        throw OutputFailed{name, stream.error()};
}

}  // namespace listing
