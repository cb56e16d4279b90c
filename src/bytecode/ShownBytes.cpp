#include "bytecode/ShownBytes.h"

#include "io/ClassOutput.h"

using namespace std::string_view_literals;

namespace shown_bytes {

void writeDimensions(ListingLine& line, const Instruction& in, CodeListing& texts)
{
    const std::uint8_t* b = in.operands();
    line.index(unsigned16(b));
    line.text(" ["sv);
    line.decimal(b[2]);
    line.text("]  // "sv);
    line.text(texts.className(unsigned16(b), in));
}

void writePadding(ListingLine& line, const Instruction& in)
{
    const std::uint32_t padding = in.headLength - 1;
    for (std::uint32_t i = 1; i <= padding; ++i) {
        if (in.bytes[i] != 0) {
            line.text("0x"sv);
            line.hexBytes(in.bytes + 1, padding);
            return;
        }
    }
}

void writeCutOff(ListingLine& line, const Instruction& in)
{
    const std::uint32_t named = in.bytes[0] == wideOpcode && in.kind != OperandKind::WideOpcode ? 2 : 1;
    if (in.length <= named)
        return;
    line.text("0x"sv);
    line.hexBytes(in.bytes + named, in.length - named);
    line.character(' ');
}

}  // namespace shown_bytes
