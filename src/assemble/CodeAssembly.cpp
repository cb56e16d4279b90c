#include "assemble/CodeAssembly.h"

namespace assemble {

std::vector<std::uint8_t> assembleCode(std::span<const TextLine> lines, bool)
{
    if (!lines.empty())
        faultAt(lines.front(), 0, "code is not assembled yet");
    return {};
}

std::size_t flatCodeLines(std::span<const TextLine>) { return 0; }

}  // namespace assemble
