/*
 * Replaces the counts of a listing by the number of items really found, when options.recount is
 * set, and tells whether another item follows. openCount notes where a count stands in the output
 * and closeCount overwrites the one noted last, so the calls must pair up like brackets, inner
 * counts closed before outer ones. startsRecord and startsAttribute peek at the next line without
 * taking it.
 */
#include "assemble/AssemblyState.h"
#include "attributes/Layout.h"

namespace assemble {

void failAtLast(const ClassAssembly& assembly, std::string what)
{
    throw TextFault{assembly.lines.lastValueNumber(), 0, std::move(what)};
}

void setValue(ClassAssembly& assembly, std::size_t at, std::uint32_t value, std::uint8_t width, std::string_view what)
{
    // Shifting 32 bits by 32 is undefined, and 4 bytes hold any value, so that width skips the
    // test. For a width of 1, 256 >> 8 leaves 1 and is a fault.
    if (width < 4 && value >> (8 * width) != 0)
        failAtLast(assembly, std::to_string(value) + " " + std::string(what) + " do not fit its count of " +
                                 std::to_string(width) + (width == 1 ? " byte" : " bytes"));
    for (std::uint8_t i = 0; i < width; ++i)
        assembly.out[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

void openCount(ClassAssembly& assembly, std::uint8_t width)
{
    // Must run right after the count's bytes are appended: with 10 bytes out and a width of 2, the
    // count stands at 8.
    if (assembly.options.recount)
        assembly.openCounts.push_back(assembly.out.size() - width);
}

void closeCount(ClassAssembly& assembly, std::uint32_t value, std::uint8_t width, std::string_view what)
{
    if (!assembly.options.recount)
        return;
    const std::size_t at = assembly.openCounts.back();
    assembly.openCounts.pop_back();
    setValue(assembly, at, value, width, what);
}

namespace {
const Part* firstPart(const Layout& layout)
{
    const Layout* at = &layout;
    // Goes down through nested layouts to the first part that has a line of its own; the bound on
    // depth ends the walk even if a layout begins with itself.
    for (int depth = 0; depth < maxValueNesting && !at->parts.empty(); ++depth) {
        const Part& first = at->parts.front();
        if (first.kind != PartKind::Nested)
            return &first;
        at = first.inner;
    }
    return nullptr;
}
}  // namespace

bool startsRecord(ClassAssembly& assembly, const Layout& layout)
{
    const TextLine* line = assembly.lines.peek();
    const Part* first = firstPart(layout);
    if (!line || !first)
        return false;
    LineCursor cursor(*line);
    cursor.skipBlanks();
    if (first->kind == PartKind::Attributes)
        return cursor.rest().starts_with("attributes");
    std::string_view label = first->label;
    // Trailing blanks are cut so that the label can equal a word. For a label of blanks only, npos
    // + 1 wraps to 0 and leaves it empty, and the record is then known by its bare "0x" value.
    label = label.substr(0, label.find_last_not_of(' ') + 1);
    if (label.empty())
        return cursor.rest().starts_with("0x");
    return cursor.word() == label;
}

bool startsAttribute(ClassAssembly& assembly)
{
    const TextLine* line = assembly.lines.peek();
    if (!line)
        return false;
    LineCursor cursor(*line);
    return cursor.word() == "attribute_name";
}

}  // namespace assemble
