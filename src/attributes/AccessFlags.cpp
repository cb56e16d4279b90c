/*
 * Spells out the set bits of a flag word, in one of two manners that AccessFlags::words chooses by
 * the reading. The early one walks a single list of bits and words. The current one takes a table
 * of 16 names for the context, in which position n names bit 1 << n. printFlags sends the result
 * to the listing in the reading that the output itself reports.
 */
#include "attributes/AccessFlags.h"

#include <array>

#include "core/ListingOptions.h"
#include "core/TextFormat.h"
#include "io/ClassOutput.h"

namespace {
struct FlagWord {
    std::uint16_t bit;
    const char* word;
};

// In the order the words are written. Bit 0x0020 is named by context.
constexpr FlagWord earlyWords[] = {
    {0x0001, "public "},    {0x0002, "private "},   {0x0004, "protected "}, {0x0008, "static "},
    {0x0010, "final "},     {0x0020, nullptr},      {0x0040, "volatile "},  {0x0080, "transient "},
    {0x0100, "native "},    {0x0200, "interface "}, {0x0400, "abstract "},  {0x8000, "unknown "},
};

// For 0x0021 this gives "public special " for a class and "public synchronized " otherwise. Bits
// missing from the table, 0x0800 to 0x4000, leave no trace in the text.
std::string earlyFlagWords(std::uint16_t flags, bool ofClass)
{
    std::string out;
    for (const FlagWord& f : earlyWords) {
        if (!(flags & f.bit))
            continue;
        if (f.word)
            out += f.word;
        else
            out += ofClass ? "special " : "synchronized ";
    }
    return out;
}

// The name of each bit, from 0x0001 up, in each context (JVMS 4.1, 4.5, 4.6,
// 4.7.6, 4.7.24, 4.7.25); null where the bit has no meaning.
using BitNames = std::array<const char*, 16>;
// A name's position is its meaning, so the nulls must stay in place: "super" at position 5 is bit
// 0x0020 and "module" at position 15 is bit 0x8000.
constexpr BitNames classBits = {"public", nullptr, nullptr, nullptr, "final", "super", nullptr, nullptr,
                                nullptr, "interface", "abstract", nullptr, "synthetic", "annotation", "enum",
                                "module"};
constexpr BitNames fieldBits = {"public", "private", "protected", "static", "final", nullptr, "volatile",
                                "transient", nullptr, nullptr, nullptr, nullptr, "synthetic", nullptr, "enum",
                                nullptr};
// Bits 0x0040 and 0x0080 are "bridge" and "varargs" here but "volatile" and "transient" for a
// field, which is why one table cannot serve both.
constexpr BitNames methodBits = {"public", "private", "protected", "static", "final", "synchronized", "bridge",
                                 "varargs", "native", nullptr, "abstract", "strict", "synthetic", nullptr, nullptr,
                                 nullptr};
constexpr BitNames innerClassBits = {"public", "private", "protected", "static", "final", nullptr, nullptr,
                                     nullptr, nullptr, "interface", "abstract", nullptr, "synthetic", "annotation",
                                     "enum", nullptr};
constexpr BitNames parameterBits = {nullptr, nullptr, nullptr, nullptr, "final", nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, "synthetic", nullptr, nullptr, "mandated"};
constexpr BitNames moduleBits = {nullptr, nullptr, nullptr, nullptr, nullptr, "open", nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, "synthetic", nullptr, nullptr, "mandated"};
// Bit 0x0020 has yet another name here, "transitive", where a module has "open" and a method
// "synchronized".
constexpr BitNames requiresBits = {nullptr, nullptr, nullptr, nullptr, nullptr, "transitive", "static_phase",
                                   nullptr, nullptr, nullptr, nullptr, nullptr, "synthetic", nullptr, nullptr,
                                   "mandated"};
constexpr BitNames exportsBits = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, "synthetic", nullptr, nullptr, "mandated"};

const BitNames& bitNames(FlagContext context)
{
    switch (context) {
    case FlagContext::Class: return classBits;
    case FlagContext::Field: return fieldBits;
    case FlagContext::Method: return methodBits;
    case FlagContext::InnerClass: return innerClassBits;
    case FlagContext::Parameter: return parameterBits;
    case FlagContext::Module: return moduleBits;
    case FlagContext::Requires: return requiresBits;
    // Leaves the switch for the return below it, so that a table is returned on every path. A
    // context added without a case of its own would get the names of exports too.
    case FlagContext::Exports: break;
    }
    return exportsBits;
}
}  // namespace

std::string currentFlagWords(std::uint16_t flags, FlagContext context)
{
    const BitNames& names = bitNames(context);
    std::string out;
    for (unsigned bit = 0; bit < 16; ++bit) {
        const unsigned value = 1u << bit;
        if (!(flags & value))
            continue;
        // The space goes before each word but the first, so none trails, unlike in the early
        // reading. For a class, 0x0801 gives "public 0x0800?", as bit 11 has no name there.
        if (!out.empty())
            out += ' ';
        if (names[bit]) {
            out += names[bit];
            continue;
        }
        out += "0x" + text::upperHex(value, 4) + '?';
    }
    return out;
}

std::string AccessFlags::words(Reading reading) const
{
    if (reading == Reading::Current)
        return currentFlagWords(flags, context);
    // Only classes and inner classes get "special" for bit 0x0020; every other context, a field's
    // included, gets "synchronized".
    return earlyFlagWords(flags, context == FlagContext::Class || context == FlagContext::InnerClass);
}

void AccessFlags::printFlags(ClassOutput& out) const
{
    out.printString(words(out.reading()));
}
