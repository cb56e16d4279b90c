#include "attributes/TableAttributes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>

#include "classfile/AccessFlags.h"
#include "constpool/PoolEntries.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"

using CO = ClassOutput;

namespace {
void printEntryLine(int indent, const char* label, std::uint16_t value)
{
    printLabelHex16(indent, label, value);
    CO::newLine();
}
}

LineNumberTableAttribute::LineNumberTableAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool)
    : AttributeInfo(pool)
{
    attribute_name = nameIndex;
    attribute_length = ClassInput::readU4();
    line_number_table_length = ClassInput::readU2();
    for (std::uint32_t i = 0; i < line_number_table_length; ++i) {
        LineNumberEntry entry;
        entry.start_pc = ClassInput::readU2();
        entry.linenumber = ClassInput::readU2();
        entries.push_back(entry);
    }
}

void LineNumberTableAttribute::print(int indent) const
{
    printHeader(indent, "// - LineNumberTable -");
    printEntryLine(indent, "line_number_table_length", line_number_table_length);
    for (const LineNumberEntry& entry : entries) {
        printEntryLine(indent + 2, "start_pc ", entry.start_pc);
        printEntryLine(indent + 2, "linenumber ", entry.linenumber);
    }
}

void LineNumberTableAttribute::dump() const
{
    dumpHeader();
    CO::writeU2(line_number_table_length);
    for (const LineNumberEntry& entry : entries) {
        CO::writeU2(entry.start_pc);
        CO::writeU2(entry.linenumber);
    }
}

std::string_view LocalVariableEntry::nameText() const
{
    return utf8Text(pool, name_index);
}

// For each slot, its answer as a function of pc: the pcs where an entry's
// range starts or ends cut the pc axis into pieces, and within a piece the
// answer stays the same entry. Built once with a sweep over those pcs, so a
// slot with many entries costs n log n; a lookup then finds its piece next
// to the previous one, as the listing asks in ascending pc.
struct LocalVariableTableAttribute::SlotIndex {
    struct Piece {
        std::uint32_t from = 0;    // the first pc of the piece
        std::uint32_t entry = 0;   // the position of the answer in the table
        // The answer's name, kept from the piece's first lookup: asked again it
        // gives the same text, and a lookup report can only come the first time.
        bool named = false;
        std::string_view name;
    };
    struct Slot {
        std::uint16_t number = 0;
        std::vector<Piece> pieces;   // ascending `from`, the first from 0
        std::size_t current = 0;     // the piece of the previous lookup
    };
    std::vector<Slot> slots;   // ordered by slot number
    // Slot numbers to positions in `slots` (noSlot where none), kept when
    // the highest number is small next to the table; else a binary search.
    static constexpr std::uint32_t noSlot = 0xFFFFFFFF;
    std::vector<std::uint32_t> byNumber;
    // The latest answers, by slot number, with the pcs they hold for: an
    // answer asked again gives the same text, and a report can only come
    // the first time.
    struct Recent {
        bool kept = false;
        std::uint16_t number = 0;
        std::uint32_t from = 0, to = 0;
        std::string_view name;
    };
    std::array<Recent, 16> recent;

    SlotIndex(const std::vector<LocalVariableEntry>& entries);
    Slot* find(std::uint16_t number)
    {
        if (!byNumber.empty() || slots.empty()) {
            if (number >= byNumber.size() || byNumber[number] == noSlot)
                return nullptr;
            return &slots[byNumber[number]];
        }
        auto found = std::lower_bound(slots.begin(), slots.end(), number,
                                      [](const Slot& s, std::uint16_t n) { return s.number < n; });
        return found != slots.end() && found->number == number ? &*found : nullptr;
    }
};

LocalVariableTableAttribute::SlotIndex::SlotIndex(const std::vector<LocalVariableEntry>& entries)
{
    std::vector<std::uint32_t> order(entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (entries[a].slot != entries[b].slot)
            return entries[a].slot < entries[b].slot;
        return entries[a].start_pc < entries[b].start_pc;
    });

    auto end = [&](std::uint32_t position) {
        return static_cast<std::uint32_t>(entries[position].start_pc) + entries[position].length;
    };
    std::vector<std::uint32_t> cuts;
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> active;
    for (std::size_t begin = 0; begin < order.size();) {
        const std::uint16_t number = entries[order[begin]].slot;
        std::size_t last = begin;
        std::uint32_t first = order[begin];
        cuts.assign(1, 0);
        for (; last < order.size() && entries[order[last]].slot == number; ++last) {
            first = std::min(first, order[last]);
            cuts.push_back(entries[order[last]].start_pc);
            cuts.push_back(end(order[last]));
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

        Slot& slot = slots.emplace_back();
        slot.number = number;
        active = {};
        std::size_t next = begin;   // the next entry by start_pc to enter the sweep
        for (std::uint32_t pc : cuts) {
            while (next < last && entries[order[next]].start_pc <= pc)
                active.push(order[next++]);
            // An entry that no longer covers pc has ended and never covers again.
            while (!active.empty() && !entries[active.top()].covers(pc))
                active.pop();
            const std::uint32_t answer = active.empty() ? first : active.top();
            if (slot.pieces.empty() || slot.pieces.back().entry != answer)
                slot.pieces.push_back({pc, answer, false, {}});
        }
        begin = last;
    }

    const std::size_t highest = slots.empty() ? 0 : slots.back().number;
    if (highest < 4 * slots.size() + 256) {
        byNumber.assign(highest + 1, noSlot);
        for (std::uint32_t i = 0; i < slots.size(); ++i)
            byNumber[slots[i].number] = i;
    }
}

LocalVariableTableAttribute::LocalVariableTableAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool)
    : AttributeInfo(pool)
{
    attribute_name = nameIndex;
    attribute_length = ClassInput::readU4();
    local_variable_table_length = ClassInput::readU2();
    for (std::uint32_t i = 0; i < local_variable_table_length; ++i) {
        LocalVariableEntry entry;
        entry.pool = pool;
        entry.start_pc = ClassInput::readU2();
        entry.length = ClassInput::readU2();
        entry.name_index = ClassInput::readU2();
        entry.signature_index = ClassInput::readU2();
        entry.slot = ClassInput::readU2();
        entries.push_back(entry);
    }
}

LocalVariableTableAttribute::~LocalVariableTableAttribute() = default;

std::string_view LocalVariableTableAttribute::lookupName(std::uint16_t number, std::uint32_t pc) const
{
    if (!slotIndex_)
        slotIndex_ = std::make_unique<SlotIndex>(entries);
    SlotIndex::Recent& recent = slotIndex_->recent[number % slotIndex_->recent.size()];
    if (recent.kept && recent.number == number && recent.from <= pc && pc < recent.to)
        return recent.name;

    SlotIndex::Slot* slot = slotIndex_->find(number);
    if (!slot) {
        if (missingLocalPending) {
            missingLocalPending = false;
            Console::write("LocalVariableTableAttribute - illegal impl (or obfuscated code) - looking for local "
                           "variable in empty entry\nSearch for '? <--' in output to find location\n\n");
        }
        recent = {true, number, 0, 0xFFFFFFFF, "mean_local_name ? <--"};
        return recent.name;
    }

    const std::vector<SlotIndex::Piece>& pieces = slot->pieces;
    std::size_t at = slot->current;
    if (pc < pieces[at].from)
        at = 0;
    // A few steps forward, then a search for pcs further on.
    for (int step = 0; at + 1 < pieces.size() && pieces[at + 1].from <= pc; ++step, ++at) {
        if (step == 4) {
            at = static_cast<std::size_t>(std::upper_bound(pieces.begin() + static_cast<std::ptrdiff_t>(at),
                                                           pieces.end(), pc,
                                                           [](std::uint32_t p, const SlotIndex::Piece& piece) {
                                                               return p < piece.from;
                                                           }) -
                                          pieces.begin()) - 1;
            break;
        }
    }
    slot->current = at;
    SlotIndex::Piece& piece = slot->pieces[at];
    if (!piece.named) {
        piece.name = entries[piece.entry].nameText();
        piece.named = true;
    }
    // pc stays below 0xFFFFFFFF, the largest code length.
    recent = {true, number, piece.from, at + 1 < pieces.size() ? pieces[at + 1].from : 0xFFFFFFFF, piece.name};
    return piece.name;
}

void LocalVariableTableAttribute::print(int indent) const
{
    printHeader(indent, "// - LocalVariableTable -");
    printEntryLine(indent, "local_variable_table_length", local_variable_table_length);
    const int e = indent + 2;
    for (const LocalVariableEntry& entry : entries) {
        printEntryLine(e, "start_pc ", entry.start_pc);
        printEntryLine(e, "length   ", entry.length);
        printLabelHex16(e, "name_index ", entry.name_index);
        CO::padTo(44);
        CO::printString(entry.nameText());
        CO::newLine();
        printLabelHex16(e, "signature_index ", entry.signature_index);
        CO::padTo(44);
        CO::printString(utf8Text(pool, entry.signature_index));
        CO::newLine();
        printEntryLine(e, "slot ", entry.slot);
    }
}

void LocalVariableTableAttribute::dump() const
{
    dumpHeader();
    CO::writeU2(local_variable_table_length);
    for (const LocalVariableEntry& entry : entries) {
        CO::writeU2(entry.start_pc);
        CO::writeU2(entry.length);
        CO::writeU2(entry.name_index);
        CO::writeU2(entry.signature_index);
        CO::writeU2(entry.slot);
    }
}

InnerClassesAttribute::InnerClassesAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool)
    : AttributeInfo(pool)
{
    attribute_name = nameIndex;
    attribute_length = ClassInput::readU4();
    number_of_classes = ClassInput::readU2();
    for (std::uint32_t i = 0; i < number_of_classes; ++i) {
        InnerClassEntry entry;
        entry.pool = pool;
        entry.inner_class = ClassInput::readU2();
        entry.outer_class = ClassInput::readU2();
        entry.inner_class_name = ClassInput::readU2();
        entry.inner_class_access_flags = ClassInput::readU2();
        entries.push_back(entry);
    }
}

void InnerClassesAttribute::print(int indent) const
{
    printHeader(indent, "// - InnerClasses -");
    printEntryLine(indent, "number_of_classes", number_of_classes);
    const int e = indent + 2;
    for (const InnerClassEntry& entry : entries) {
        printLabelHex16(e, "inner_class ", entry.inner_class);
        CO::padTo(44);
        CO::printString(poolEntry(pool, entry.inner_class).getClassName());
        CO::newLine();
        // Index 0 is legal in these two fields: no outer class, an anonymous class.
        printLabelHex16(e, "outer_class ", entry.outer_class);
        if (entry.outer_class != 0) {
            CO::padTo(44);
            CO::printString(poolEntry(pool, entry.outer_class).getClassName());
        }
        CO::newLine();
        printLabelHex16(e, "inner_class_name ", entry.inner_class_name);
        if (entry.inner_class_name != 0) {
            CO::padTo(44);
            CO::printString(utf8Text(pool, entry.inner_class_name));
        }
        CO::newLine();
        printLabelHex16(e, "inner_class_access_flags ", entry.inner_class_access_flags);
        CO::padTo(44);
        AccessFlags(entry.inner_class_access_flags, 2).printFlags();
        CO::newLine();
    }
}

void InnerClassesAttribute::dump() const
{
    dumpHeader();
    CO::writeU2(number_of_classes);
    for (const InnerClassEntry& entry : entries) {
        CO::writeU2(entry.inner_class);
        CO::writeU2(entry.outer_class);
        CO::writeU2(entry.inner_class_name);
        CO::writeU2(entry.inner_class_access_flags);
    }
}
