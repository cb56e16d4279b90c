#include "assemble/Mnemonics.h"

#include <algorithm>
#include <array>

#include "bytecode/OpcodeRows.h"

namespace assemble {
namespace {
// Open addressing, at most half full, so that a probe mostly ends at its
// first slot.
constexpr std::size_t slotCount = 512;
constexpr std::size_t slotMask = slotCount - 1;
using Slots = std::array<Mnemonic, slotCount>;

// FNV-1a.
constexpr std::uint32_t hashOf(std::string_view name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

// True when the mnemonic takes a slot of its own.
constexpr bool place(Slots& slots, const Mnemonic& mnemonic)
{
    for (std::size_t i = hashOf(mnemonic.name) & slotMask;; i = (i + 1) & slotMask) {
        if (slots[i].name.empty()) {
            slots[i] = mnemonic;
            return true;
        }
        // The unnamed opcodes are one mnemonic; any other name of two
        // opcodes fails the build here.
        if (slots[i].name == mnemonic.name) {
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
    for (std::size_t i = hashOf(name) & slotMask;; i = (i + 1) & slotMask) {
        const Mnemonic& slot = mnemonicSlots[i];
        if (slot.name.empty())
            return nullptr;
        if (slot.name.size() == name.size() && std::equal(name.begin(), name.end(), slot.name.begin()))
            return &slot;
    }
}

}  // namespace assemble
