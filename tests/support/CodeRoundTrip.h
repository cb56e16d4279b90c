#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assemble/CodeAssembly.h"
#include "attributes/AttributeLayouts.h"
#include "attributes/Layout.h"
#include "bytecode/CodeListing.h"
#include "bytecode/Instruction.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/OutputStream.h"
#include "support/ParsedClass.h"

// The code of a method listed by the engine in the current reading and read
// back by the assembler, for every Code attribute of a class.
namespace roundtrip {

// The instruction lines CodeListing writes for `code`, with no local
// variable table, at the class level's indent.
inline std::string listCode(std::span<const std::uint8_t> code, const ConstantPoolArray* pool, bool braced)
{
    std::string listing, console;
    OutputStream listingStream(&listing), consoleStream(&console);
    Console consoleOf(&consoleStream);
    {
        ClassOutput out(listingStream, ListingOptions{braced, Reading::Current}, consoleOf);
        CodeListing(out, code, pool, nullptr).list();
    }
    listingStream.flush();
    return listing;
}

// The code listed in `braced` or flat style, assembled again.
inline std::vector<std::uint8_t> reassembled(std::span<const std::uint8_t> code, const ConstantPoolArray* pool,
                                             bool braced)
{
    const std::string listing = listCode(code, pool, braced);
    assemble::ListingLines lines(listing);
    std::vector<std::uint8_t> assembled = assemble::assembleCode(lines, braced);
    if (const assemble::TextLine* left = lines.peekLine())
        throw assemble::TextFault{left->number, 0, "a line after the code that its listing wrote"};
    return assembled;
}

struct Counts {
    std::size_t classes = 0, unread = 0, methods = 0, bytes = 0, failures = 0;
    std::vector<std::string> firstFailures;   // a few, to tell what went wrong
};

// The code of each Code attribute of a method: its body from code_length on.
inline std::vector<std::span<const std::uint8_t>> methodCodes(const ClassFile& classFile)
{
    std::vector<std::span<const std::uint8_t>> codes;
    for (const MemberInfo& method : classFile.methods) {
        for (const ArenaPtr<AttributeInfo>& attribute : method.attributes) {
            if (attribute->form != AttributeForm::Layout)
                continue;
            const auto& layout = static_cast<const LayoutAttribute&>(*attribute);
            if (layout.kind->layout != &layouts::code)
                continue;
            const std::uint8_t* body = layout.body();
            codes.emplace_back(body + 8, static_cast<std::uint32_t>(signed32(body + 4)));
        }
    }
    return codes;
}

// Lists and assembles every method's code of the class in both styles,
// counting each method whose code does not come back as it was.
inline void roundTripClass(const std::vector<std::uint8_t>& bytes, const std::string& name, Counts& counts)
{
    ++counts.classes;
    std::optional<ParsedClass> parsed;
    try {
        parsed.emplace(bytes, Reading::Current);
    } catch (...) {
        ++counts.unread;
        return;
    }
    for (const std::span<const std::uint8_t> code : methodCodes(parsed->classFile)) {
        ++counts.methods;
        counts.bytes += code.size();
        for (const bool braced : {true, false}) {
            std::string failure;
            try {
                const std::vector<std::uint8_t> again = reassembled(code, &parsed->classFile.constant_pool, braced);
                if (!std::equal(again.begin(), again.end(), code.begin(), code.end()))
                    failure = "other bytes";
            } catch (const assemble::TextFault& fault) {
                failure = std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " + fault.what;
            }
            if (failure.empty())
                continue;
            ++counts.failures;
            if (counts.firstFailures.size() < 10)
                counts.firstFailures.push_back(name + (braced ? " braced: " : " flat: ") + failure);
        }
    }
}

}  // namespace roundtrip
