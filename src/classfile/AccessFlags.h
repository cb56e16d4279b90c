#pragma once

#include <cstdint>
#include <string>

// A flag word and what it belongs to (1: field or method; 2: class or inner
// class), which writes the words of its set bits.
class AccessFlags {
public:
    static constexpr int memberContext = 1;
    static constexpr int classContext = 2;

    AccessFlags(std::uint16_t flags, int context) : flags(flags), context(context) {}

    bool isPublic() const { return flags & 0x0001; }
    bool isPrivate() const { return flags & 0x0002; }
    bool isProtected() const { return flags & 0x0004; }
    bool isStatic() const { return flags & 0x0008; }
    bool isFinal() const { return flags & 0x0010; }
    bool isSynchronized() const { return flags & 0x0020; }
    bool isVolatile() const { return flags & 0x0040; }
    bool isTransient() const { return flags & 0x0080; }
    bool isNative() const { return flags & 0x0100; }
    bool isInterface() const { return flags & 0x0200; }
    bool isAbstract() const { return flags & 0x0400; }
    bool isUnknown() const { return flags & 0x8000; }

    // The words of the set bits, each followed by one space.
    std::string words() const;
    // Writes words() at the current column of the listing.
    void printFlags() const;

    std::uint16_t flags;
    int context;
};
