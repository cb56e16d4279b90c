#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "bytecode/Instruction.h"
#include "bytecode/LocalNames.h"
#include "constpool/ConstantPool.h"

// The class, member name and signature of a member reference.
struct MemberTexts {
    std::string_view className, name, signature;
    char separator = '.';   // between the class and the name
};

// The listing of one method's code, instruction by instruction, each on a
// line of its own (a switch on several), at the indent of `out`. It owns
// what the listing needs besides the code: the texts looked up in the pool
// and the local variable names.
class CodeListing {
public:
    // Without `names` (no local variable table), locals are named
    // "LocalVar_" and their number.
    // `codeOffset`: where the code stands in the file, for the reports of
    // the lookups its operands make.
    CodeListing(ClassOutput& out, std::span<const std::uint8_t> code, const ConstantPoolArray* pool,
                LocalNames* names, std::uint32_t codeOffset = 0);
    ~CodeListing();
    CodeListing(const CodeListing&) = delete;
    CodeListing& operator=(const CodeListing&) = delete;

    void list();
    // The JSON view of the code (the current reading): an array of the
    // instructions, each an object of its bytes and operands
    // (bytecode/CodeJson.cpp).
    void json();

    // The texts the instruction lines show beside their operands. Each is
    // valid until the next lookup of its kind.
    // The name of local `number` as instruction `in` uses it:
    // LocalNames::unnamed when the local variable table does not name it
    // there (the current reading).
    template <Reading reading>
    std::string_view localName(std::uint32_t number, const Instruction& in);
    std::string_view currentLocalName(std::uint32_t number, const Instruction& in);
    // Of the pool index in the operands of `in`.
    std::string_view className(std::uint32_t index, const Instruction& in);
    MemberTexts member(std::uint32_t index, const Instruction& in);
    // The call site of invokedynamic: in place of a class, "#" and the
    // index of its bootstrap method, and ':' before the name (javap's form).
    // An entry of another kind answers as member() does.
    MemberTexts dynamicCall(std::uint32_t index, const Instruction& in);
    std::string_view constant(std::uint32_t index, const Instruction& in);

private:
    struct PoolTexts;
    PoolTexts& poolTexts();
    std::string_view madeUpName(std::uint16_t slot);
    template <Reading reading>
    void listIn();
    // The JSON view's members of an instruction's operands, and of a member
    // reference's.
    void operands(const Instruction& in);
    void memberOperands(const Instruction& in);

    // Where the operands of `in` stand in the file.
    std::uint32_t operandOffset(const Instruction& in) const
    {
        return codeOffset_ + static_cast<std::uint32_t>(in.operands() - code_.data());
    }

    ClassOutput& out_;
    std::span<const std::uint8_t> code_;
    const ConstantPoolArray* pool_;
    std::uint32_t codeOffset_;
    std::string bootstrapText_;
    LocalNames* names_;
    bool braced_;
    Reading reading_;
    std::unique_ptr<PoolTexts> poolTexts_;
    std::string madeUpName_;
    std::string constantText_;
};
