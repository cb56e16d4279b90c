#include "bytecode/OpcodeRows.h"

#include "bytecode/Instruction.h"

namespace {
constexpr bool opcodesInOrder(const OpcodeTableRows& table)
{
    for (int i = 0; i < 256; ++i)
        if (table[static_cast<std::size_t>(i)].opcode != i)
            return false;
    return true;
}
static_assert(opcodesInOrder(opcodeTable) && opcodesInOrder(currentOpcodeTable));

constexpr instruction_detail::DecodeRow decodeRowOf(const OpcodeInfo& info)
{
    instruction_detail::DecodeRow row{};
    // Every mnemonic fits the padded text; a longer one fails the build here.
    const std::string_view name = info.mnemonic;
    if (name.size() > row.padded.size())
        throw "a mnemonic longer than DecodeRow::labelRoom";
    name.copy(row.padded.data(), name.size());
    row.labelSize = static_cast<std::uint8_t>(name.size());
    row.format = formatOf(info);
    return row;
}

constexpr instruction_detail::DecodeRows rowsOf(const OpcodeTableRows& table)
{
    instruction_detail::DecodeRows rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = decodeRowOf(table[i]);
    return rows;
}
}  // namespace

bool checkOpcodeTable(const OpcodeTableRows& table)
{
    return opcodesInOrder(table);
}

// The decode rows, made at compile time from the tables above.
namespace instruction_detail {
constexpr DecodeRows earlyDecodeRows = rowsOf(opcodeTable);
constexpr DecodeRows currentDecodeRows = rowsOf(currentOpcodeTable);

// The wide forms by the opcode after the prefix; an opcode that cannot be
// widened has no label.
constexpr DecodeRows currentWideRows = [] {
    DecodeRows rows{};
    for (const OpcodeInfo& form : currentWideForms)
        rows[form.opcode] = decodeRowOf(form);
    return rows;
}();
}  // namespace instruction_detail
