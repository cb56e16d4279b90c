/*
 * Gives the comment text for a constant pool index, and reads, lists and writes back bootstrap
 * method tables and free-form debug bytes. Reading fills arrays whose storage comes from the
 * arena, and dump puts the same values out in the order they were read. While listing the
 * bootstrap methods, a running file offset is moved along with the values printed, so that each
 * lookup is given the place where its index stands.
 */
#include "attributes/IndexAttributes.h"

#include <algorithm>

#include "attributes/AccessFlags.h"
#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

using CO = ClassOutput;

std::string indexComment(const ConstantPoolArray* pool, IndexComment comment, std::uint16_t index,
                         std::uint32_t offset)
{
    switch (comment) {
    case IndexComment::ClassName: return classNameAt(pool, index, offset);
    case IndexComment::Utf8: return utf8At(pool, index, offset);
    case IndexComment::Constant: return constantAt(pool, index, offset);
    case IndexComment::None: break;
    }
    return {};
}

namespace {
// Ends a line that holds an index, at `offset`: with its comment, or bare
// when it has none.
void endIndexLine(ClassOutput& out, const ConstantPoolArray* pool, IndexComment comment, std::uint16_t index,
                  std::uint32_t offset, bool zeroMeansNone = false)
{
    // A bare line skips the lookup altogether, so an index that is allowed to be 0 is not treated
    // as a reference.
    if (comment == IndexComment::None || (zeroMeansNone && index == 0))
        out.newLine();
    else
        endWithComment(out, indexComment(pool, comment, index, offset));
}

// An index of a list, at the value column as the Exceptions attribute lists them.
void printListIndex(ClassOutput& out, const ConstantPoolArray* pool, IndexComment comment, std::uint16_t index,
                    std::uint32_t offset)
{
    out.toValue();
    out.printHex16(index);
    endIndexLine(out, pool, comment, index, offset);
}

ArenaArray<std::uint16_t> readIndexes(ClassInput& in, std::uint16_t count, ModelArena& arena)
{
    ArenaArray<std::uint16_t> indexes;
    readEntries(in, count, 2, indexes, arena, [&] { return in.readU2(); });
    return indexes;
}

void dumpIndexes(CodeSink& sink, const ArenaArray<std::uint16_t>& indexes)
{
    // Only the indices are written; the caller must have put their count out first.
    for (std::uint16_t index : indexes)
        sink.writeU2(index);
}

// Text that listing lines can hold: printable characters and line ends.
bool isListableText(std::span<const std::uint8_t> bytes)
{
    // A tab, a carriage return or a byte of 0x80 and above makes the whole run unlistable. An
    // empty run passes this test, which is why print checks for it separately.
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\n'; });
}
}

BootstrapMethodsAttribute::BootstrapMethodsAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    num_bootstrap_methods = in.readU2();
    // A method takes at least its handle index and its argument count.
    readEntries(in, num_bootstrap_methods, 4, methods, arena, [&] {
        BootstrapMethod method;
        method.bootstrap_method_ref = in.readU2();
        method.num_bootstrap_arguments = in.readU2();
        // The argument count must be read before this, as it sets how many indices belong to this
        // method and so where the next one begins.
        method.arguments = readIndexes(in, method.num_bootstrap_arguments, arena);
        return method;
    });
}

void BootstrapMethodsAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    printHeader(out, "// - BootstrapMethods -");
    printLabelHex16(out, "num_bootstrap_methods", num_bootstrap_methods);
    out.newLine();
    IndentScope methodLines(out);
    // The 2 steps over num_bootstrap_methods. With the body at 100 the first method stands at 102,
    // its two arguments at 106 and 108, and the next method at 110.
    std::uint32_t at = bodyOffset(offset) + 2;
    for (const BootstrapMethod& method : methods) {
        printLabelHex16(out, "bootstrap_method_ref ", method.bootstrap_method_ref);
        endIndexLine(out, pool, IndexComment::Constant, method.bootstrap_method_ref, at);
        printLabelHex16(out, "num_bootstrap_arguments ", method.num_bootstrap_arguments);
        out.newLine();
        // Moved only after the handle's line, whose lookup needs the method's own position; the 4
        // covers the handle index and the argument count.
        at += 4;
        for (std::uint16_t argument : method.arguments) {
            printListIndex(out, pool, IndexComment::Constant, argument, at);
            at += 2;
        }
    }
}

void BootstrapMethodsAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeU2(num_bootstrap_methods);
    for (const BootstrapMethod& method : methods) {
        sink.writeU2(method.bootstrap_method_ref);
        sink.writeU2(method.num_bootstrap_arguments);
        dumpIndexes(sink, method.arguments);
    }
}

SourceDebugExtensionAttribute::SourceDebugExtensionAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    // An empty body asks the arena for nothing. The bytes are not copied into the attribute, so
    // whatever holds them must live as long as it does.
    debug_extension = in.readInPlace(
        attribute_length, [&] { return attribute_length ? arena.allocateBytes(attribute_length) : nullptr; });
}

// The bytes as a raw attribute shows them; when they are text, its lines
// follow as comments.
void SourceDebugExtensionAttribute::print(ClassOutput& out, std::uint32_t) const
{
    printHeader(out, "// - SourceDebugExtension -");
    printRawBody(out, bytes());
    // The raw form has been printed by now, so bytes that are not text still appear in the
    // listing.
    if (bytes().empty() || !isListableText(bytes()))
        return;
    std::string_view text(reinterpret_cast<const char*>(debug_extension), attribute_length);
    while (!text.empty()) {
        // Without a further line end find gives npos, which the minimum turns into the rest of the
        // text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        out.toComment();
        // An empty line gets the slashes without a trailing space.
        out.printString(line.empty() ? "//" : "// ");
        out.printString(line);
        out.newLine();
        // Drops the line and its line end, but no more than is left. For "ab\nc" it removes 3
        // characters and then 1, where end + 1 would be 2. Text that ends in a line end gives no
        // extra empty line.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

void SourceDebugExtensionAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    // Writes the bytes as they were read, whether or not they were listed as text.
    sink.writeBytes(debug_extension, attribute_length);
}
