#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assemble/ClassAssembly.h"
#include "assemble/ListingLines.h"

struct Layout;
struct Part;

// What the walks that assemble a class share: the lines, the bytes made so
// far, the style (known once the pool's head is read) and the texts of the
// pool's Utf8 entries, by which attributes are known.
namespace assemble {

struct ClassAssembly {
    ClassAssembly(ListingLines& lines, std::vector<std::uint8_t>& out, AssemblyOptions options)
        : lines(lines), out(out), options(options)
    {
    }

    ListingLines& lines;
    std::vector<std::uint8_t>& out;
    AssemblyOptions options;
    bool braced = true;
    // By pool index, where each Utf8 entry's bytes stand in `out`: their
    // offset and length; empty for the other entries.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> texts;
    std::vector<std::uint16_t> classNames;   // by pool index: a Class entry's name index; 0 for others
    std::uint32_t thisClass = 0;
    int nesting = 0;                  // the attributes' depth of the walk
    // With --recount: where the counts and lengths still open stand in
    // `out`, innermost last, each set once what it counts is known.
    std::vector<std::size_t> openCounts;
};

// Sets the `width` bytes at `at` to `value`; a fault at the last line taken
// when the value does not fit.
void setValue(ClassAssembly& assembly, std::size_t at, std::uint32_t value, std::uint8_t width, std::string_view what);
// With --recount, the count just appended stays open, to be set by closeCount.
void openCount(ClassAssembly& assembly, std::uint8_t width);
void closeCount(ClassAssembly& assembly, std::uint32_t value, std::uint8_t width, std::string_view what);
// Whether the next line starts a record of `layout`: it begins with the
// label of the layout's first part (with no label, with a value).
bool startsRecord(ClassAssembly& assembly, const Layout& layout);
// The same for a list of attributes.
bool startsAttribute(ClassAssembly& assembly);
[[noreturn]] void failAtLast(const ClassAssembly& assembly, std::string what);

// The bytes of the Utf8 entry at `index`; empty for none.
inline std::string_view textAt(const ClassAssembly& assembly, std::uint32_t index)
{
    if (index >= assembly.texts.size())
        return {};
    const auto [offset, length] = assembly.texts[index];
    return {reinterpret_cast<const char*>(assembly.out.data()) + offset, length};
}

// A labelled value on the next line: "label  value ...".
std::uint32_t labelledValue(ClassAssembly& assembly, std::string_view label, std::uint8_t width);
// A count, braced "name [count] =" or flat "label  count".
std::uint32_t arrayCount(ClassAssembly& assembly, std::string_view bracedName, std::string_view label);
// The pool's entries after its count of `slots`.
void assemblePool(ClassAssembly& assembly, std::uint32_t slots);
// The bytes of the next line when it is a run of bytes held raw (hex
// pairs, spaced or not); false, and nothing taken, when it is not.
bool rawLine(ClassAssembly& assembly);
// `count` attributes, each its name, length and body.
void assembleAttributes(ClassAssembly& assembly, std::uint32_t count);

}  // namespace assemble
