#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "attributes/AttributeInfo.h"

class LocalVariableTableAttribute;

struct ExceptionTableEntry {
    std::uint16_t start_pc = 0;
    std::uint16_t end_pc = 0;
    std::uint16_t handler_pc = 0;
    std::uint16_t catch_type = 0;

    void read();
    void print(int indent) const;
    void dump() const;
};

// A method body: limits, bytecode, exception table and nested attributes.
class CodeAttribute : public AttributeInfo {
public:
    CodeAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool, int codeNesting = 0);
    void print(int indent) const override;
    void dump() const override;

    // Lists every instruction of `code`, each on its own line (a switch on
    // several), at `indent`.
    void listCode(int indent) const;
    // Lists the instruction that starts at `bytes` (inside `code`, at offset
    // `pc`), its last line ended, and returns the number of bytes it
    // occupies. Never reads past the end of `code`.
    std::uint32_t listInstruction(const std::uint8_t* bytes, std::uint32_t pc, int indent) const;
    // The name of local variable `number` as used by the instruction at `pc`.
    // The text stays valid until the next call.
    std::string_view localVariableName(std::uint16_t number, std::uint32_t pc) const;

    const LocalVariableTableAttribute* localVariableTable = nullptr;
    std::uint16_t max_stack = 0;
    std::uint16_t max_locals = 0;
    std::uint32_t code_length = 0;
    std::vector<std::uint8_t> code;
    std::uint16_t excep_length = 0;
    std::vector<ExceptionTableEntry> exceptionTable;
    std::uint16_t attributes_count = 0;
    AttributeArray attributes;

    // Texts looked up in the pool for the instructions, kept while the code
    // is listed, as the same entry is named by many instructions. A small
    // table by pool index: on a miss the texts are looked up for real, with
    // any report that brings; on a hit they are the same views again, and a
    // lookup that succeeded or has reported once never reports again.
    struct PoolTexts {
        static constexpr std::size_t slots = 128;
        static constexpr std::uint32_t noIndex = 0xFFFFFFFF;
        struct Member {
            std::uint32_t index = noIndex;
            std::string_view className, name, signature;
        };
        struct ClassName {
            std::uint32_t index = noIndex;
            std::string_view text;
        };
        // Constants kept only while their text is short.
        static constexpr std::size_t longestConstant = 256;
        struct Constant {
            std::uint32_t index = noIndex;
            std::string text;
        };
        std::array<Member, slots> members;
        std::array<ClassName, slots> classes;
        std::array<Constant, slots> constants;
    };
    mutable std::unique_ptr<PoolTexts> poolTexts;
};
