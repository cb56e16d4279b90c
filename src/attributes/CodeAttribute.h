#pragma once

#include <cstdint>
#include <span>

#include "attributes/AttributeInfo.h"

class LayoutAttribute;

struct ExceptionTableEntry {
    std::uint16_t start_pc = 0;
    std::uint16_t end_pc = 0;
    std::uint16_t handler_pc = 0;
    std::uint16_t catch_type = 0;

    void read(ClassInput& in);
    // `offset`: where the entry stands in the file.
    void print(ClassOutput& out, const ConstantPoolArray* pool, std::uint32_t offset) const;
    void dump(CodeSink& sink) const;
};

// A method body: limits, bytecode, exception table and nested attributes.
// The bytecode and both tables live in the arena.
class CodeAttribute : public AttributeInfo {
public:
    CodeAttribute(ClassInput& in, AttributeHead head, ModelArena& arena, int codeNesting = 0);
    void print(ClassOutput& out, std::uint32_t offset) const override;
    void dump(CodeSink& sink) const override;

    std::span<const std::uint8_t> codeBytes() const { return {code, code_length}; }

    // The last LocalVariableTable among its attributes, when that one was
    // read by its layout; the code listing names the locals by it.
    const LayoutAttribute* localVariableTable = nullptr;
    std::uint16_t max_stack = 0;
    std::uint16_t max_locals = 0;
    std::uint32_t code_length = 0;
    const std::uint8_t* code = nullptr;   // `code_length` bytes
    std::uint16_t excep_length = 0;
    std::uint16_t attributes_count = 0;
    ArenaArray<ExceptionTableEntry> exceptionTable;
    AttributeArray attributes;
};
