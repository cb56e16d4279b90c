#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "attributes/AttributeInfo.h"
#include "bytecode/LocalNames.h"

struct LocalVariableEntry {
    std::uint16_t start_pc = 0;
    std::uint16_t length = 0;
    std::uint16_t name_index = 0;
    std::uint16_t signature_index = 0;
    std::uint16_t slot = 0;
};

// "LocalVariableTable": names and signatures of a method's local variables.
class LocalVariableTableAttribute : public AttributeInfo {
public:
    LocalVariableTableAttribute(ClassInput& in, AttributeHead head, ModelArena& arena);
    void print(ClassOutput& out, std::uint32_t offset) const override;
    void dump(CodeSink& sink) const override;

    // What the code listing needs to name the variables.
    std::vector<LocalVariableRange> ranges() const;

    std::uint16_t local_variable_table_length = 0;
    ArenaArray<LocalVariableEntry> entries;

protected:
    void printTable(ClassOutput& out, std::string_view title, std::string_view countLabel, std::uint32_t offset) const;
};

// "LocalVariableTypeTable": the generic signatures of local variables, laid
// out as a LocalVariableTable.
class LocalVariableTypeTableAttribute final : public LocalVariableTableAttribute {
public:
    using LocalVariableTableAttribute::LocalVariableTableAttribute;
    void print(ClassOutput& out, std::uint32_t offset) const override;
};
