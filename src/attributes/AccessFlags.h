#pragma once

#include <cstdint>
#include <string>

#include "core/ListingOptions.h"

class ClassOutput;

// What a flag word belongs to, which gives each bit its meaning.
enum class FlagContext { Class, Field, Method, InnerClass, Parameter, Module, Requires, Exports };

// A flag word and what it belongs to, which writes the words of its set bits.
class AccessFlags {
public:
    AccessFlags(std::uint16_t flags, FlagContext context) : flags(flags), context(context) {}

    // The early reading: the words of one table for every context, each
    // followed by one space, bit 0x0020 named by whether it is a class's.
    // The current reading: every set bit in bit order, named by its ACC_
    // name in this context in lower case ("bridge" for ACC_BRIDGE), or by its
    // value and "?" when it has no meaning there ("0x0800?"), separated by
    // one space.
    std::string words(Reading reading) const;
    // Writes words() at the current column of the listing.
    void printFlags(ClassOutput& out) const;

    std::uint16_t flags;
    FlagContext context;
};

// The current reading's words, as words() writes them.
std::string currentFlagWords(std::uint16_t flags, FlagContext context);
