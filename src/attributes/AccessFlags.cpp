#include "attributes/AccessFlags.h"

#include "io/ClassOutput.h"

namespace {
struct FlagWord {
    std::uint16_t bit;
    const char* word;
};

// In the order the words are written. Bit 0x0020 is named by context.
constexpr FlagWord flagWords[] = {
    {0x0001, "public "},    {0x0002, "private "},   {0x0004, "protected "}, {0x0008, "static "},
    {0x0010, "final "},     {0x0020, nullptr},      {0x0040, "volatile "},  {0x0080, "transient "},
    {0x0100, "native "},    {0x0200, "interface "}, {0x0400, "abstract "},  {0x8000, "unknown "},
};

constexpr FlagWord parameterWords[] = {{0x0010, "final "}, {0x1000, "synthetic "}, {0x8000, "mandated "}};
constexpr FlagWord moduleWords[] = {{0x0020, "open "}, {0x1000, "synthetic "}, {0x8000, "mandated "}};
constexpr FlagWord requiresWords[] = {
    {0x0020, "transitive "}, {0x0040, "static_phase "}, {0x1000, "synthetic "}, {0x8000, "mandated "}};
constexpr FlagWord exportsWords[] = {{0x1000, "synthetic "}, {0x8000, "mandated "}};

template <std::size_t N>
std::string wordsOf(std::uint16_t flags, const FlagWord (&words)[N])
{
    std::string out;
    for (const FlagWord& f : words)
        if (flags & f.bit)
            out += f.word;
    return out;
}
}

std::string AccessFlags::words() const
{
    switch (context) {
    case parameterContext: return wordsOf(flags, parameterWords);
    case moduleContext: return wordsOf(flags, moduleWords);
    case requiresContext: return wordsOf(flags, requiresWords);
    case exportsContext: return wordsOf(flags, exportsWords);
    default: break;
    }
    std::string out;
    for (const FlagWord& f : flagWords) {
        if (!(flags & f.bit))
            continue;
        if (f.word)
            out += f.word;
        else
            out += context == classContext ? "special " : "synchronized ";
    }
    return out;
}

void AccessFlags::printFlags() const
{
    ClassOutput::printString(words());
}
