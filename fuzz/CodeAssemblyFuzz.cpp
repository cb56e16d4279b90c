// One fuzz input is the text of a Code attribute's instruction lines: its
// first byte chooses the style (odd: braced), the rest is the text, read
// back into code bytes; a fault in the text is a TextFault, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "assemble/CodeAssembly.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool braced = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<assemble::TextLine> lines = assemble::splitLines(text);
    try {
        if (braced) {
            assemble::assembleCode(lines, true);
        } else {
            const std::span<const assemble::TextLine> all(lines);
            assemble::assembleCode(all.first(assemble::flatCodeLines(all)), false);
        }
    } catch (const assemble::TextFault&) {
    }
    return 0;
}
