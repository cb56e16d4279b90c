/*
 * Keeps an attribute's body as one uninterpreted run of bytes, lists it raw and, if it is plain
 * text, a second time as comment lines, and writes it back unchanged. The pointer and
 * attribute_length describe the run together, so neither may change alone.
 */
#include "attributes/SourceDebugExtension.h"

#include <algorithm>
#include <string_view>

#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

namespace {
// Text that listing lines can hold: printable characters and line ends.
bool isListableText(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\n'; });
}
}

SourceDebugExtensionAttribute::SourceDebugExtensionAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    // An empty body takes nothing from the arena.
    debug_extension = in.readInPlace(
        attribute_length, [&] { return attribute_length ? arena.allocateBytes(attribute_length) : nullptr; });
}

// The bytes as a raw attribute shows them; when they are text, its lines
// follow as comments.
void SourceDebugExtensionAttribute::print(ClassOutput& out, std::uint32_t) const
{
    printHeader(out, "// - SourceDebugExtension -");
    printRawBody(out, bytes());
    if (bytes().empty() || !isListableText(bytes()))
        return;
    std::string_view text(reinterpret_cast<const char*>(debug_extension), attribute_length);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        out.toComment();
        out.printString(line.empty() ? "//" : "// ");
        out.printString(line);
        out.newLine();
        // The line end goes with its line, and the cap keeps the prefix within the text when the
        // last line has none: for "ab", `end` is 2 and 2 bytes are removed, not 3.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

void SourceDebugExtensionAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeBytes(debug_extension, attribute_length);
}
