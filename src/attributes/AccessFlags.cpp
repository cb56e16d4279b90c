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
}

std::string AccessFlags::words() const
{
    std::string out;
    if (context == parameterContext) {
        for (const FlagWord& f : parameterWords)
            if (flags & f.bit)
                out += f.word;
        return out;
    }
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
