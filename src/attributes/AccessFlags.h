#pragma once

#include <cstdint>
#include <string>

// A flag word and what it belongs to (1: field or method; 2: class or inner
// class; 3: method parameter), which writes the words of its set bits.
class AccessFlags {
public:
    static constexpr int memberContext = 1;
    static constexpr int classContext = 2;
    static constexpr int parameterContext = 3;

    AccessFlags(std::uint16_t flags, int context) : flags(flags), context(context) {}

    // The words of the set bits, each followed by one space.
    std::string words() const;
    // Writes words() at the current column of the listing.
    void printFlags() const;

    std::uint16_t flags;
    int context;
};
