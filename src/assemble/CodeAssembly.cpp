#include "assemble/CodeAssembly.h"

#include <string>

#include "assemble/BracedInstruction.h"
#include "assemble/LineCursor.h"
#include "bytecode/Instruction.h"
#include "bytecode/OpcodeRows.h"

using namespace std::string_view_literals;

namespace assemble {
namespace {
// `count` hexadecimal digits from the start of `text`, then a blank or the end.
bool startsWithHexWord(std::string_view text, std::size_t count)
{
    if (text.size() < count || (text.size() > count && !isBlank(text[count])))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (hexValue(text[i]) < 0)
            return false;
    return true;
}

constexpr std::size_t offsetDigits = 8;
constexpr std::size_t valueDigits = 8;

// An indented value of a switch, flat: 4 bytes.
bool isFlatValueLine(const TextLine& line)
{
    return line.indent > 0 && startsWithHexWord(line.text.substr(line.indent), valueDigits);
}

bool isSwitch(OperandKind kind)
{
    return kind == OperandKind::TableSwitch || kind == OperandKind::LookupSwitch;
}

// The block's closing brace, alone on its line.
bool closesBlock(const TextLine& line)
{
    const std::string_view text = line.text.substr(line.indent);
    return text.starts_with('}') && trimmed(text) == "}";
}

// A line of flat code: an instruction's, a switch value's or a blank one.
bool isFlatCodeLine(const TextLine& line)
{
    return isBlankLine(line) || startsWithHexWord(line.text, offsetDigits) || isFlatValueLine(line);
}

// The instruction lines of one Code attribute, read one after the other, and
// the bytes they give.
class CodeAssembler {
public:
    CodeAssembler(ListingLines& lines, bool braced, std::vector<std::uint8_t>& code)
        : lines_(lines), braced_(braced), code_(code), start_(code.size())
    {
    }

    void run()
    {
        bool afterLoneWide = false;
        while (codeLine()) {
            const TextLine line = lines_.takeLine();
            const std::size_t pc = code_.size();
            const InstructionEnd end = braced_ ? assembleBracedInstruction(line, code_, start_) : flatInstruction(line);
            if (afterLoneWide && widens(code_[pc]))
                faultAt(line, 0, "an opcode that the wide prefix before it widens: the prefix is its wide form's");
            afterLoneWide = end.loneWide;
            if (isSwitch(end.switchValues))
                switchValues(end.switchValues);
            if (const TextLine* after = end.cutOff ? codeLine() : nullptr)
                faultAt(*after, 0, "expected the end of the code after an instruction it cuts off");
        }
    }

private:
    // The next line of the code, left to be taken; null where the code
    // ends: braced, at the block's "}", flat, at a line of another kind.
    const TextLine* codeLine()
    {
        const TextLine* line = lines_.peekLine();
        if (!line)
            return nullptr;
        if (braced_)
            return closesBlock(*line) ? nullptr : line;
        return isFlatCodeLine(*line) ? line : nullptr;
    }

    // True when the wide prefix has a wide form of `opcode`.
    static bool widens(std::uint8_t opcode)
    {
        for (const OpcodeInfo& form : currentWideForms)
            if (form.opcode == opcode)
                return true;
        return false;
    }

    // A flat instruction line: its offset, which is not read (the bytes are
    // the truth), and its bytes.
    InstructionEnd flatInstruction(const TextLine& line)
    {
        LineCursor at(line);
        if (!startsWithHexWord(line.text, offsetDigits))
            at.fault("expected an instruction line: its offset in 8 hexadecimal digits at column 0");
        at.moveTo(offsetDigits);
        at.skipBlanks();
        const std::size_t pc = code_.size() - start_, bytesAt = at.at();
        if (!appendHexBytes(at.token(), code_))
            at.faultAtColumn(bytesAt, "expected the instruction's bytes in hexadecimal digits");
        // A switch's head, opcode and padding, has its values on lines of
        // their own; cut off, its line holds what is left of the code.
        const OperandKind kind = formatOf(currentOpcodeTable[code_[start_ + pc]]).kind;
        const std::size_t head = 1 + (4 - (pc + 1) % 4) % 4;
        const TextLine* following = codeLine();
        const bool valuesFollow = following && isFlatValueLine(*following);
        if (isSwitch(kind) && code_.size() - start_ - pc == head && valuesFollow)
            return {kind};
        if (valuesFollow)
            faultAt(*following, 0, "expected an instruction line: a switch's values follow only its head");
        return {};
    }

    // The next line, where `expected` must stand (a text of the code, the
    // fault's own only when there is no line): braced, up to the block's
    // end; flat, any line, which tells what it should have been.
    TextLine nextLine(std::string_view expected)
    {
        if (!(braced_ ? codeLine() : lines_.peekLine()))
            faultAtEnd(std::string(expected));
        return lines_.takeLine();
    }
    // At the line where the code ends, column 0.
    [[noreturn]] void faultAtEnd(const std::string& expected)
    {
        const TextLine* end = lines_.peekLine();
        const std::uint32_t at = end ? end->number : lines_.lastNumber() + 1;
        throw TextFault{at, 0, "expected " + expected + " before the end of the code"};
    }

    // One value of a switch, appended: braced, after its label.
    std::int32_t value(std::string_view label)
    {
        LineCursor at(nextLine("a switch's \"" + std::string(label) + "\" line"));
        if (braced_) {
            at.skipBlanks();
            if (!at.take(label) || !isBlank(at.peek()))
                at.fault("expected a switch's \"" + std::string(label) + "\" line");
            at.skipBlanks();
            const std::int32_t value = at.signedOperand(4);
            appendBigEndian(code_, static_cast<std::uint32_t>(value), 4);
            return value;
        }
        at.skipBlanks();
        const std::size_t from = at.at();
        if (from == 0 || !appendHexBytes(at.token(), code_) || at.at() - from != valueDigits)
            at.faultAtColumn(from, "expected a switch's value: 4 bytes in 8 hexadecimal digits, indented");
        return static_cast<std::int32_t>(signed32(&code_[code_.size() - 4]));
    }

    void blankLine(std::string_view expected)
    {
        const TextLine line = nextLine(expected);
        if (!isBlankLine(line))
            faultAt(line, 0, "expected " + std::string(expected));
    }

    // The switch's values after its head line: default, then low and high
    // and an offset for each key, or the pair count and each pair, each
    // entry after an empty line; a blank line ends them. The counts are read
    // from the lines, which must all be there.
    void switchValues(OperandKind kind)
    {
        value("// default");
        if (kind == OperandKind::TableSwitch) {
            const std::int64_t low = value("// low");
            const std::int64_t high = value("// high");
            for (std::int64_t key = low; key <= high; ++key) {
                blankLine("an empty line before a switch's offset");
                value("// offset");
            }
        } else {
            const std::int32_t pairs = value("// no of pairs");
            for (std::int32_t pair = 0; pair < pairs; ++pair) {
                blankLine("an empty line before a switch's pair");
                value("// match");
                value("// offset");
            }
        }
        blankLine("the blank line that ends a switch");
    }

    ListingLines& lines_;
    bool braced_;
    std::vector<std::uint8_t>& code_;
    std::size_t start_;   // where the code starts in code_
};
}  // namespace

void appendCode(ListingLines& lines, bool braced, std::vector<std::uint8_t>& out)
{
    CodeAssembler(lines, braced, out).run();
}

std::vector<std::uint8_t> assembleCode(ListingLines& lines, bool braced)
{
    std::vector<std::uint8_t> code;
    appendCode(lines, braced, code);
    return code;
}

}  // namespace assemble
