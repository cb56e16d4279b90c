#include "assemble/Mnemonics.h"

#include <array>

#include "bytecode/OpcodeRows.h"

namespace assemble {
namespace {
// Open addressing, at most half full, so that a probe mostly ends at its
// first slot.
constexpr std::size_t slotCount = 512;
constexpr std::size_t slotMask = slotCount - 1;
// No mnemonic is longer.
constexpr std::size_t longestName = 16;

// A name of up to 16 characters as two words, so that it is hashed and
// compared in a few steps rather than a character at a time.
struct PackedName {
    std::uint64_t low = 0, high = 0;
    std::size_t size = 0;
    constexpr bool operator==(const PackedName&) const = default;
};

constexpr PackedName packed(std::string_view name)
{
    PackedName words;
    words.size = name.size();
    for (std::size_t i = 0; i < name.size(); ++i)
        (i < 8 ? words.low : words.high) |= std::uint64_t{static_cast<std::uint8_t>(name[i])} << (8 * (i % 8));
    return words;
}

constexpr std::size_t slotOf(const PackedName& name)
{
    const std::uint64_t mixed =
        (name.low * 0x9E3779B97F4A7C15u) ^ (name.high * 0xC2B2AE3D27D4EB4Fu) ^ (name.size * 0x165667B19E3779F9u);
    return static_cast<std::size_t>(mixed >> 40) & slotMask;
}

struct Slot {
    PackedName name;
    Mnemonic mnemonic;
};
using Slots = std::array<Slot, slotCount>;

// True when the mnemonic takes a slot of its own.
constexpr bool place(Slots& slots, const Mnemonic& mnemonic)
{
    if (mnemonic.name.empty() || mnemonic.name.size() > longestName)
        throw "a mnemonic of no or too many characters";
    const PackedName name = packed(mnemonic.name);
    for (std::size_t i = slotOf(name);; i = (i + 1) & slotMask) {
        if (slots[i].mnemonic.name.empty()) {
            slots[i] = {name, mnemonic};
            return true;
        }
        // The unnamed opcodes are one mnemonic; any other name of two
        // opcodes fails the build here.
        if (slots[i].name == name) {
            if (mnemonic.named)
                throw "two opcodes of one mnemonic";
            return false;
        }
    }
}

constexpr Slots slotsOf()
{
    Slots slots{};
    std::size_t count = 0;
    for (const OpcodeInfo& row : currentOpcodeTable)
        count += place(slots, {row.mnemonic, formatOf(row), row.opcode, false, row.mnemonic != unnamedOpcode});
    for (const OpcodeInfo& form : currentWideForms)
        count += place(slots, {form.mnemonic, formatOf(form), form.opcode, true, true});
    if (2 * count > slotCount)
        throw "too many mnemonics for the slots";
    return slots;
}

constexpr Slots mnemonicSlots = slotsOf();
}  // namespace

const Mnemonic* findMnemonic(std::string_view name)
{
    if (name.empty() || name.size() > longestName)
        return nullptr;
    const PackedName words = packed(name);
    for (std::size_t i = slotOf(words);; i = (i + 1) & slotMask) {
        const Slot& slot = mnemonicSlots[i];
        if (slot.mnemonic.name.empty())
            return nullptr;
        if (slot.name == words)
            return &slot.mnemonic;
    }
}

}  // namespace assemble
