#include "io/ClassOutput.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/TextFormat.h"
#include "io/Console.h"
#include "io/OutputStream.h"

double floatFromBits(std::uint32_t bits)
{
    return static_cast<double>(std::bit_cast<float>(bits));
}

double doubleFromBits(std::uint32_t high, std::uint32_t low)
{
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // 0x3FF00000 and 0 give 1.0.
    return std::bit_cast<double>(static_cast<std::uint64_t>(high) << 32 | low);
}

ClassOutput::ClassOutput(OutputStream& listing, ListingOptions options, Console& console)
    : listingFile_(&listing), options_(options), console_(&console), outerWriter_(console.attach(this)),
      json_(listing)
{
}

ClassOutput::~ClassOutput()
{
    releaseConsole();
    console_->attach(outerWriter_);
}

void ClassOutput::writeConsole(OutputStream& console, std::string_view text)
{
    // The column alone is not enough: an open ListingLine keeps its text in its own cursor, and
    // column_ stays behind until that is committed.
    if (&console == listingFile_ && (column_ != 0 || lineOpen_))
        heldConsole_ += text;
    else
        console.write(text);
}

void ClassOutput::releaseConsole()
{
    if (lineOpen_)
        return;
    // Held text goes out without touching column_, so this belongs at a line's end.
    listingFile_->write(heldConsole_);
    heldConsole_.clear();
}

void ClassOutput::printHexDigits(std::uint64_t value, int digits, bool prefix)
{
    const std::size_t size = static_cast<std::size_t>(digits) + (prefix ? 2 : 0);
    char* out = listingFile_->claim(size);
    if (prefix)
        std::memcpy(out, "0x", 2);
    // Two digits to a move.
    char* digitsAt = out + size - static_cast<std::size_t>(digits);
    for (int i = digits - 2; i >= 0; i -= 2, value >>= 8)
        std::memcpy(digitsAt + i, text::hexPair(static_cast<std::uint8_t>(value)), 2);
    if (digits % 2)
        digitsAt[0] = text::hexPairs[2 * (value & 0xF) + 1];
    listingFile_->advance(size);
    column_ += static_cast<std::int64_t>(size);
}

void ClassOutput::printDecimal(std::int64_t value)
{
    // The claim covers the longest number, but only the characters really written are kept.
    char* out = listingFile_->claim(text::maxDecimal);
    std::size_t size = text::writeSigned(out, value);
    listingFile_->advance(size);
    column_ += static_cast<std::int64_t>(size);
}

void ClassOutput::printDec8(std::uint8_t value) { printDecimal(value); }
void ClassOutput::printDec16(std::uint16_t value) { printDecimal(value); }
// The cast makes 0xFFFFFFFF print as -1 instead of 4294967295.
void ClassOutput::printDec32(std::uint32_t value) { printDecimal(static_cast<std::int32_t>(value)); }

void ClassOutput::printHex8(std::uint8_t value) { printHexDigits(value, 2, true); }
void ClassOutput::printHex16(std::uint16_t value) { printHexDigits(value, 4, true); }
void ClassOutput::printHex32(std::uint32_t value) { printHexDigits(value, 8, true); }
void ClassOutput::printRawHex8(std::uint8_t value) { printHexDigits(value, 2, false); }
void ClassOutput::printRawHex16(std::uint16_t value) { printHexDigits(value, 4, false); }
void ClassOutput::printRawHex32(std::uint32_t value) { printHexDigits(value, 8, false); }

void ClassOutput::printHex64(std::uint32_t high, std::uint32_t low)
{
    printHex32(high);
    printRawHex32(low);
}

namespace {
// Each byte's two digits and a space, padded to four characters, so that one
// four-byte move writes a byte and the next move overwrites the padding.
constexpr std::array<std::array<char, 4>, 256> spacedPairs = [] {
    std::array<std::array<char, 4>, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {text::hexPairs[2 * i], text::hexPairs[2 * i + 1], ' ', ' '};
    return table;
}();

// `out` has room for one character more than the text needs.
// Each byte as two digits and a space. Out of line and aligned to a cache
// line, so that its loop (a raw body's every byte) never straddles two:
// where it fell across one, listing a large raw body took a tenth longer.
[[gnu::noinline, gnu::aligned(64)]] char* spacedHexInto(char* out, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, out += 3)
        std::memcpy(out, spacedPairs[bytes[i]].data(), 4);
    return out;
}

char* hexBytesInto(char* out, const std::uint8_t* bytes, std::size_t count, bool spaced)
{
    return spaced ? spacedHexInto(out, bytes, count) : text::writeHexBytes(out, bytes, count);
}
}

void ClassOutput::printHexBytes(const std::uint8_t* bytes, std::size_t count, bool spaced)
{
    const std::size_t width = spaced ? 3 : 2;
    // Counted before the loop, which uses up `count`.
    column_ += static_cast<std::int64_t>(count * width);
    while (count > 0) {
        const std::size_t take = std::min(count, OutputStream::claimLimit / width);
        // The extra character takes the padding of the last spaced move: two bytes need six
        // characters, but the second move ends at the seventh. It is not kept, because advance
        // gets only the text's length.
        char* out = listingFile_->claim(take * width + 1);
        char* end = hexBytesInto(out, bytes, take, spaced);
        listingFile_->advance(static_cast<std::size_t>(end - out));
        bytes += take;
        count -= take;
    }
}

void ClassOutput::printFloat(std::uint32_t bits)
{
    printString(text::fixed(floatFromBits(bits)));
}

void ClassOutput::printDouble(std::uint32_t high, std::uint32_t low)
{
    printString(text::fixed(doubleFromBits(high, low)));
}

BlockScope::BlockScope(ClassOutput& out, std::string_view close, FlatLines flat, Braces braces)
    : out_(out), close_(close), braced_(out.braced())
{
    if (!braced_) {
        steps_ = flat == FlatLines::Nested ? 1 : 0;
        out_.indent_ += steps_ * ClassOutput::indentStep;
        return;
    }
    steps_ = braces == Braces::Nested ? 1 : 0;
    out_.indent_ += steps_ * ClassOutput::indentStep;
    out_.toIndent();
    out_.printString("{");
    out_.newLine();
    out_.indent_ += ClassOutput::indentStep;
}

BlockScope::~BlockScope()
{
    if (braced_) {
        out_.indent_ -= ClassOutput::indentStep;
        out_.toIndent();
        out_.printString(close_);
        out_.newLine();
    }
    out_.indent_ -= steps_ * ClassOutput::indentStep;
}

ListingLine::Cursor ListingLine::grown(ClassOutput& out, Cursor at, std::size_t size)
{
    const std::int64_t column = committed(out, at);
    return claimed(out, column, size > minimumRoom ? size : minimumRoom);
}

ListingLine::Cursor ListingLine::longText(ClassOutput& out, Cursor at, std::string_view text)
{
    committed(out, at);
    out.printString(text);
    return claimed(out, out.column_, minimumRoom);
}

// Only between lines: within one the texts wait on.
ListingLine::Cursor ListingLine::consoleReleased(ClassOutput& out, Cursor at)
{
    if (at.piece.column() != 0)
        return at;
    committed(out, at);
    out.lineOpen_ = false;
    out.releaseConsole();
    out.lineOpen_ = true;
    return claimed(out, 0, minimumRoom);
}
