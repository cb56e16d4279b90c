#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "attributes/AttributeInfo.h"

struct LineNumberEntry {
    std::uint16_t start_pc = 0;
    std::uint16_t linenumber = 0;
};

struct LocalVariableEntry {
    const ConstantPoolArray* pool = nullptr;
    std::uint16_t start_pc = 0;
    std::uint16_t length = 0;
    std::uint16_t name_index = 0;
    std::uint16_t signature_index = 0;
    std::uint16_t slot = 0;

    std::string_view nameText() const;
    bool covers(std::uint32_t pc) const
    {
        return start_pc <= pc && pc < static_cast<std::uint32_t>(start_pc) + length;
    }
};

struct InnerClassEntry {
    const ConstantPoolArray* pool = nullptr;
    std::uint16_t inner_class = 0;
    std::uint16_t outer_class = 0;
    std::uint16_t inner_class_name = 0;
    std::uint16_t inner_class_access_flags = 0;
};

// "LineNumberTable": pc to source line.
class LineNumberTableAttribute : public AttributeInfo {
public:
    LineNumberTableAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool);
    void print(int indent) const override;
    void dump() const override;

    std::uint16_t line_number_table_length = 0;
    std::vector<LineNumberEntry> entries;
};

// "LocalVariableTable": names and signatures of a method's local variables.
class LocalVariableTableAttribute : public AttributeInfo {
public:
    LocalVariableTableAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool);
    ~LocalVariableTableAttribute() override;
    void print(int indent) const override;
    void dump() const override;

    // The name of local variable `number` at `pc`: the first entry for that
    // slot whose range covers pc, else the first entry for that slot, else
    // "mean_local_name ? <--" with the once-per-run report.
    std::string_view lookupName(std::uint16_t number, std::uint32_t pc) const;

    std::uint16_t local_variable_table_length = 0;
    std::vector<LocalVariableEntry> entries;

    // The once-per-run flag of the missing-local report.
    static inline bool missingLocalPending = true;

private:
    struct SlotIndex;
    mutable std::unique_ptr<SlotIndex> slotIndex_;   // built on the first lookup
};

// "InnerClasses": the inner classes a class refers to.
class InnerClassesAttribute : public AttributeInfo {
public:
    InnerClassesAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool);
    void print(int indent) const override;
    void dump() const override;

    std::uint16_t number_of_classes = 0;
    std::vector<InnerClassEntry> entries;
};
