/*
 * Assembles the constant pool of a listing into class-file bytes at the end of the assembly's
 * output. assemblePool calls entry once for each pool entry; entry finds the row of the keyword,
 * writes its tag and lets firstField pick a reader by the form of the field. On the way, texts and
 * classNames, both indexed by pool index, record where a text's bytes stand and which name index a
 * Class entry holds. The given slot count ends the pool, or, when recounting, the first line that
 * is no entry; closeCount then needs a place that openCount has noted before.
 */
#include <bit>
#include <charconv>
#include <limits>

#include "assemble/AssemblyState.h"
#include "constpool/PoolLayouts.h"
#include "core/ModifiedUtf8.h"

namespace assemble {
namespace {
using pool_layout::Entry;
using pool_layout::Form;

// The entry a keyword of the listing names, with its tag; null for none.
const pool_layout::detail::Row* rowNamed(std::string_view keyword)
{
    for (const auto& row : pool_layout::detail::rows)
        if (row.entry.keyword == keyword)
            return &row;
    return nullptr;
}

// A text in quotes, through the listing's escapes, as its length and bytes;
// where the bytes stand in `out` goes to `kept`.
void quotedText(LineCursor& cursor, std::vector<std::uint8_t>& out, std::pair<std::uint32_t, std::uint32_t>& kept)
{
    cursor.skipBlanks();
    const std::size_t quote = cursor.at();
    cursor.expect("\"", "a text in quotes");
    // The closing quote: the first not escaped, behind an even run of
    // backslashes.
    const std::string_view rest = cursor.rest();
    std::size_t end = rest.find('"');
    // In a\"b" the quote at 2 follows one backslash and is passed over, and the one at 4 follows
    // none and ends the text. In a\\" the two backslashes are an escaped backslash, so the quote
    // at 3 ends it.
    while (end != std::string_view::npos) {
        std::size_t backslashes = 0;
        while (backslashes < end && rest[end - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            break;
        end = rest.find('"', end + 1);
    }
    if (end == std::string_view::npos)
        cursor.faultAtColumn(quote, "a text with no closing quote");
    const std::string_view text = rest.substr(0, end);
    const std::size_t lengthAt = out.size();
    // The length in bytes is known only once the escapes are resolved, so two zero bytes keep its
    // place and are overwritten below.
    appendBigEndian(out, 0, 2);
    // The result is npos on success, else the position of the bad escape within the text; adding
    // the quote's column and 1 makes it a column of the line.
    if (const std::size_t bad = utf8::appendUnescaped(out, text); bad != std::string_view::npos)
        cursor.faultAtColumn(quote + 1 + bad, "an escape that the listing does not write");
    const std::size_t length = out.size() - lengthAt - 2;
    if (length > 0xFFFF)
        cursor.faultAtColumn(quote, "a text of more than 65535 bytes");
    out[lengthAt] = static_cast<std::uint8_t>(length >> 8);
    out[lengthAt + 1] = static_cast<std::uint8_t>(length);
    // Kept as an offset into the output and not as a pointer, since the vector may move its bytes
    // as it grows.
    kept = {static_cast<std::uint32_t>(lengthAt + 2), static_cast<std::uint32_t>(length)};
}

// A float or double as the current reading writes it: NaN (with its bits
// when they are not the usual ones), infinities, or the shortest decimal
// that reads back as the value.
template <class Real, class Bits>
Bits exactBits(LineCursor& cursor)
{
    cursor.skipBlanks();
    const std::size_t start = cursor.at();
    const std::string_view word = cursor.valueToken();
    if (word == "NaN")
        return std::bit_cast<Bits>(std::numeric_limits<Real>::quiet_NaN());
    if (word == "Infinity" || word == "-Infinity")
        return std::bit_cast<Bits>(word[0] == '-' ? -std::numeric_limits<Real>::infinity()
                                                  : std::numeric_limits<Real>::infinity());
    // Two digits for each byte: a float has 8, so its word is 6 characters of "NaN(0x", 8 digits
    // and ")", 15 in all; a double's is 23.
    constexpr std::size_t digits = 2 * sizeof(Bits);
    if (word.starts_with("NaN(0x") && word.size() == 7 + digits && word.ends_with(')')) {
        Bits bits = 0;
        const auto [end, error] = std::from_chars(word.data() + 6, word.data() + 6 + digits, bits, 16);
        // Only a NaN differs from itself, so bits such as 0x3F800000, the float 1, do not pass
        // here. The bits are returned as they were read, which keeps the NaN's payload.
        if (error == std::errc() && end == word.data() + 6 + digits && std::bit_cast<Real>(bits) != std::bit_cast<Real>(bits))
            return bits;
    }
    Real value = 0;
    // Parsed straight into Real, so a float is rounded once and not by way of a double. A value
    // out of range, such as 1e999, sets an error, and characters left over keep end short of the
    // word's end; both are faults.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size())
        cursor.faultAtColumn(start, "expected a number as the listing writes it");
    return std::bit_cast<Bits>(value);
}

// Wants all 16 digits, leading zeros included: 0x00000000000000FF is 255 and goes out as the words
// 0 and 0xFF, the high one first.
void longValue(LineCursor& cursor, std::vector<std::uint8_t>& out)
{
    cursor.skipBlanks();
    const std::size_t start = cursor.at();
    const std::string_view word = cursor.valueToken();
    std::uint64_t value = 0;
    const bool prefixed = word.size() == 18 && word.starts_with("0x");
    // from_chars takes no "0x" in base 16, so the prefix is stepped over, but only in a word known
    // to be 18 characters long. Without the prefix the result does not matter, as the test below
    // refuses the word.
    const auto [end, error] = std::from_chars(word.data() + (prefixed ? 2 : 0), word.data() + word.size(), value, 16);
    if (!prefixed || error != std::errc() || end != word.data() + word.size())
        cursor.faultAtColumn(start, "expected a long as 0x and 16 hex digits");
    appendBigEndian(out, static_cast<std::uint32_t>(value >> 32), 4);
    appendBigEndian(out, static_cast<std::uint32_t>(value), 4);
}

// The first field, on the entry's line.
void firstField(ClassAssembly& assembly, LineCursor& cursor, const Entry& entry,
                std::pair<std::uint32_t, std::uint32_t>& text)
{
    std::vector<std::uint8_t>& out = assembly.out;
    switch (entry.fields[0].form) {
    case Form::Text: quotedText(cursor, out, text); return;
    case Form::Index: appendBigEndian(out, cursor.fieldValue(2), 2); return;
    case Form::Kind: appendBigEndian(out, cursor.fieldValue(1), 1); return;
    case Form::Integer: appendBigEndian(out, cursor.fieldValue(4, true), 4); return;
    case Form::Float: appendBigEndian(out, exactBits<float, std::uint32_t>(cursor), 4); return;
    case Form::Long: longValue(cursor, out); return;
    case Form::Double: {
        // Eight bytes go out as two words of 32 bits, high word first, as for a long.
        const std::uint64_t bits = exactBits<double, std::uint64_t>(cursor);
        appendBigEndian(out, static_cast<std::uint32_t>(bits >> 32), 4);
        appendBigEndian(out, static_cast<std::uint32_t>(bits), 4);
        return;
    }
    // Adds no bytes: the Long and Double cases write both of their words at once.
    case Form::Low: return;
    }
}

// An entry: braced "{keyword  value", flat "[index]  keyword  value"; a
// second index on a line of its own.
std::uint32_t entry(ClassAssembly& assembly, std::uint32_t index)
{
    LineCursor cursor(assembly.lines.next("a pool entry"));
    cursor.skipBlanks();
    if (assembly.braced) {
        cursor.expect("{", "\"{\" and a pool entry");
    } else {
        cursor.expect("[", "\"[\" and a pool entry's index");
        const std::size_t at = cursor.at();
        // When recounting, the index written on the line is read but not held against the entry,
        // whose place in the pool decides: a line marked 5 that comes at index 6 is entry 6.
        // Indices that point to it from elsewhere are not renumbered here.
        if (cursor.fieldValue(2) != index && !assembly.options.recount)
            cursor.faultAtColumn(at, "expected the entry at index " + std::to_string(index));
        cursor.expect("]", "\"]\" after the entry's index");
    }
    cursor.skipBlanks();
    const std::size_t at = cursor.at();
    const std::string_view keyword = cursor.word();
    const pool_layout::detail::Row* row = rowNamed(keyword);
    if (!row)
        cursor.faultAtColumn(at, "expected a pool entry's name, not \"" + std::string(keyword) + "\"");
    assembly.out.push_back(row->tag);
    // Grown before firstField takes a reference to the element. Entries that are no text, and
    // indices that an entry of two slots skips, keep the pair 0, 0.
    if (assembly.texts.size() <= index)
        assembly.texts.resize(index + 1);
    firstField(assembly, cursor, row->entry, assembly.texts[index]);
    if (row->tag == pool_tag::Class) {
        if (assembly.classNames.size() <= index)
            assembly.classNames.resize(index + 1);
        const std::size_t end = assembly.out.size();
        // Reads back the name index from the last two bytes of the output, so this must come
        // directly after firstField, before anything else is appended.
        assembly.classNames[index] = static_cast<std::uint16_t>(assembly.out[end - 2] << 8 | assembly.out[end - 1]);
    }
    // Only a second field that is an index has a line of its own; for another form no further line
    // is taken.
    if (row->entry.count > 1 && row->entry.fields[1].form == Form::Index) {
        LineCursor second(assembly.lines.next("the entry's second index"));
        appendBigEndian(assembly.out, second.fieldValue(2), 2);
    }
    return row->entry.slots;
}
}  // namespace

namespace {
// Whether the next line is a pool entry's: braced "{" and a keyword, flat
// "[" and an index.
bool entryFollows(ClassAssembly& assembly)
{
    // Only peeks, so that the line that ends the pool is left for whoever reads on after it. The
    // end of the listing counts as no entry.
    const TextLine* line = assembly.lines.peek();
    if (!line)
        return false;
    LineCursor cursor(*line);
    cursor.skipBlanks();
    if (!cursor.take(assembly.braced ? "{" : "["))
        return false;
    const char next = cursor.peek();
    // A brace alone is not enough, since what follows must begin a keyword in lower case; in the
    // flat form the index begins with the 0 of its "0x".
    return assembly.braced ? next >= 'a' && next <= 'z' : next == '0';
}
}  // namespace

void assemblePool(ClassAssembly& assembly, std::uint32_t slots)
{
    assembly.texts.clear();
    assembly.classNames.clear();
    const bool recount = assembly.options.recount;
    std::uint32_t index = 1;
    // Indices start at 1, and the count is one more than the last index in use. With a count of 4,
    // an entry of one slot and one of two move the index from 1 to 2 to 4, which ends the loop.
    // When recounting, slots is not looked at.
    while (recount ? entryFollows(assembly) : index < slots) {
        index += entry(assembly, index);
        // The index after the last entry is the count itself, so 0xFFFF still fits and 0x10000
        // does not. Checking after each entry reports the fault at the entry that goes too far.
        if (recount && index > 0xFFFF)
            failAtLast(assembly, "the pool's entries take more than its count of 2 bytes can hold");
    }
    closeCount(assembly, index, 2, "pool slots");
}

}  // namespace assemble
