#include "attributes/TableAttributes.h"

#include <algorithm>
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

// For each slot, its entries in table order, and a sweep over pc that finds
// the first entry whose range covers it. The listing asks in ascending pc,
// so each entry enters and leaves the sweep once; a lower pc restarts it.
struct LocalVariableTableAttribute::SlotIndex {
    struct Slot {
        std::uint16_t number = 0;
        std::vector<std::uint32_t> byStart;   // positions, ordered by start_pc
        std::size_t nextStart = 0;
        std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> active;
        std::uint32_t lastPc = 0;
        std::uint32_t first = 0;   // the slot's first entry in table order
    };
    std::vector<Slot> slots;   // ordered by slot number
};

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
    if (!slotIndex_) {
        slotIndex_ = std::make_unique<SlotIndex>();
        std::vector<std::uint32_t> order(entries.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (entries[a].slot != entries[b].slot)
                return entries[a].slot < entries[b].slot;
            return entries[a].start_pc < entries[b].start_pc;
        });
        for (std::uint32_t position : order) {
            auto& slots = slotIndex_->slots;
            if (slots.empty() || slots.back().number != entries[position].slot) {
                slots.emplace_back();
                slots.back().number = entries[position].slot;
                slots.back().first = position;
            }
            slots.back().first = std::min(slots.back().first, position);
            slots.back().byStart.push_back(position);
        }
    }

    auto& slots = slotIndex_->slots;
    auto found = std::lower_bound(slots.begin(), slots.end(), number,
                                  [](const SlotIndex::Slot& s, std::uint16_t n) { return s.number < n; });
    if (found == slots.end() || found->number != number) {
        if (missingLocalPending) {
            missingLocalPending = false;
            Console::write("LocalVariableTableAttribute - illegal impl (or obfuscated code) - looking for local "
                           "variable in empty entry\nSearch for '? <--' in output to find location\n\n");
        }
        return "mean_local_name ? <--";
    }

    SlotIndex::Slot& slot = *found;
    if (pc < slot.lastPc) {
        slot.nextStart = 0;
        slot.active = {};
    }
    slot.lastPc = pc;
    while (slot.nextStart < slot.byStart.size() && entries[slot.byStart[slot.nextStart]].start_pc <= pc)
        slot.active.push(slot.byStart[slot.nextStart++]);
    while (!slot.active.empty() && !entries[slot.active.top()].covers(pc))
        slot.active.pop();
    if (!slot.active.empty())
        return entries[slot.active.top()].nameText();
    return entries[slot.first].nameText();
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
