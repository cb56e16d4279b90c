#pragma once

#include <cstdint>
#include <string>

// A flag word and what it belongs to (1: field or method; 2: class or inner
// class; 3: method parameter; 4: module; 5: a module it requires; 6: a package
// it exports or opens), which writes the words of its set bits.
class AccessFlags {
public:
    static constexpr int memberContext = 1;
    static constexpr int classContext = 2;
    static constexpr int parameterContext = 3;
    static constexpr int moduleContext = 4;
    static constexpr int requiresContext = 5;
    static constexpr int exportsContext = 6;

    AccessFlags(std::uint16_t flags, int context) : flags(flags), context(context) {}

    // The words of the set bits, each followed by one space.
    std::string words() const;
    // Writes words() at the current column of the listing.
    void printFlags() const;

    std::uint16_t flags;
    int context;
};
