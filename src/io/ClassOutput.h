#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextFormat.h"
#include "io/OutputStream.h"

// The process-wide writer: the listing, its current column and indent,
// through which labels, values and comments are placed at fixed columns.
// The class written back goes to a CodeSink (io/CodeSink.h).
class ClassOutput {
public:
    // Where values and comments stand on a listing line, and the indent of
    // the class-level lines; nested lines stand `indentStep` further in.
    static constexpr int valueColumn = 26;
    static constexpr int commentColumn = 44;
    static constexpr int classIndent = 4;
    static constexpr int indentStep = 2;

    ClassOutput() { reset(); }
    explicit ClassOutput(OutputStream* listing)
    {
        reset();
        setListing(listing);
    }

    static void setListing(OutputStream* listing);
    static void reset();

    // Text side. Each adds the characters it writes to the column.
    static void printString(std::string_view text)
    {
        listingFile_->write(text);
        column_ += static_cast<std::int64_t>(text.size());
    }
    static void printDec8(std::uint8_t value);
    static void printDec16(std::uint16_t value);
    static void printDec32(std::uint32_t value);   // as signed
    static void printHex8(std::uint8_t value);      // 0x%02X
    static void printHex16(std::uint16_t value);    // 0x%04X
    static void printHex32(std::uint32_t value);    // 0x%08X
    static void printRawHex8(std::uint8_t value);   // %02X
    static void printRawHex16(std::uint16_t value); // %04X
    static void printRawHex32(std::uint32_t value); // %08X
    static void printHex64(std::uint32_t high, std::uint32_t low);
    // Every byte as "%02X", followed by a space when `spaced`.
    static void printHexBytes(const std::uint8_t* bytes, std::size_t count, bool spaced);
    static void printFloat(std::uint32_t bits);
    static void printDouble(std::uint32_t high, std::uint32_t low);
    // Spaces up to the target column, and always at least one.
    static void padTo(int target)
    {
        const std::int64_t count = column_ < target ? target - column_ : 1;
        listingFile_->putSpaces(static_cast<std::size_t>(count));
        column_ += count;
    }
    static void toIndent() { padTo(indent_); }
    static void toValue() { padTo(valueColumn); }
    static void toComment() { padTo(commentColumn); }
    static void newLine()
    {
        listingFile_->put('\n');
        lineEnded();
    }
    static std::int64_t column() { return column_; }

    // The console's texts: written at once, unless the console is the
    // listing's own stream and a line is under way; then they follow as soon
    // as that line has ended, so that no listing line is ever split.
    static void writeConsole(OutputStream& console, std::string_view text);
    // Writes console texts still held back, as at the end of a line.
    static void releaseConsole();

private:
    friend class ListingLine;
    friend class IndentScope;
    friend class BlockScope;
    static void printHexDigits(std::uint64_t value, int digits, bool prefix);
    static void printDecimal(std::int64_t value);
    static void lineEnded()
    {
        column_ = 0;
        if (!heldConsole_.empty()) [[unlikely]]
            releaseConsole();
    }
    static inline OutputStream* listingFile_ = nullptr;
    static inline std::int64_t column_ = 0;
    static inline int indent_ = classIndent;
    static inline bool lineOpen_ = false;
    static inline std::string heldConsole_;
};

// Lines nested one level deeper while the scope lasts.
class IndentScope {
public:
    IndentScope() { ClassOutput::indent_ += ClassOutput::indentStep; }
    ~IndentScope() { ClassOutput::indent_ -= ClassOutput::indentStep; }
    IndentScope(const IndentScope&) = delete;
    IndentScope& operator=(const IndentScope&) = delete;
};

// A braced block: a "{" line, the lines inside one level deeper, and a
// closing line ("}" or "},") at the level of the "{". The braces stand at the
// indent, or one level in. In the flat style there are no brace lines, and
// the lines inside stand at the indent or one level in.
enum class Braces { AtIndent, Nested };
enum class FlatLines { AtIndent, Nested };
class BlockScope {
public:
    BlockScope(std::string_view close, FlatLines flat, Braces braces = Braces::AtIndent);
    ~BlockScope();
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

private:
    std::string_view close_;
    bool braced_;
    int steps_;   // the levels added to the indent before the "{" (braced) or in all (flat)
};

// Listing lines written straight into the listing's buffer, from the
// listing's current column on: the writer keeps the column and claims room
// as the text grows. Nothing else may write to the listing while it is open;
// console texts wait for the end of the line. Its state stays in the
// caller's registers: every operation is inline, and the rare slow paths
// take and give back that state by value.
class ListingLine {
public:
    ListingLine()
    {
        ClassOutput::lineOpen_ = true;
        at_ = claimed(ClassOutput::column_, minimumRoom);
    }
    ~ListingLine() { close(); }
    ListingLine(const ListingLine&) = delete;
    ListingLine& operator=(const ListingLine&) = delete;

    std::int64_t column() const { return at_.column + (at_.out - at_.start); }
    // Spaces up to the target column, and always at least one.
    void padTo(int target)
    {
        const std::int64_t now = column();
        const std::size_t count = static_cast<std::size_t>(now < target ? target - now : 1);
        if (count <= spaceRun) {
            room(spaceRun);
            std::memset(at_.out, ' ', spaceRun);
        } else {
            room(count);
            std::memset(at_.out, ' ', count);
        }
        at_.out += count;
    }
    void toIndent() { padTo(ClassOutput::indent_); }
    void toValue() { padTo(ClassOutput::valueColumn); }
    void toComment() { padTo(ClassOutput::commentColumn); }
    void text(std::string_view text)
    {
        if (text.size() > minimumRoom) [[unlikely]] {
            at_ = longText(at_, text);
            return;
        }
        room(text.size());
        at_.out = text::copyText(at_.out, text);
    }
    void character(char c)
    {
        room(1);
        *at_.out++ = c;
    }
    // Exactly `digits` upper-case hexadecimal digits (at most 16).
    void hex(std::uint64_t value, int digits)
    {
        room(16);
        text::writeHex(at_.out, value, digits);
        at_.out += digits;
    }
    // "0x" and at least four hexadecimal digits: an index or an offset.
    void index(std::uint32_t value)
    {
        room(10);
        at_.out = text::writeIndex(at_.out, value);
    }
    // Each byte as two hexadecimal digits.
    void hexBytes(const std::uint8_t* bytes, std::size_t count)
    {
        // The few bytes of an instruction, in place; runs take the word loop.
        if (count <= shortHex) {
            room(2 * shortHex);
            for (std::size_t i = 0; i < count; ++i, at_.out += 2)
                std::memcpy(at_.out, text::hexPair(bytes[i]), 2);
            return;
        }
        while (count > 0) {
            const std::size_t take = count < minimumRoom / 2 ? count : minimumRoom / 2;
            room(2 * take);
            at_.out = text::writeHexBytes(at_.out, bytes, take);
            bytes += take;
            count -= take;
        }
    }
    // "%d".
    void decimal(std::int64_t value)
    {
        room(text::maxDecimal);
        at_.out += text::writeSigned(at_.out, value);
    }
    // "%*d": right-aligned in `width` characters (at most 32), wider when needed.
    void decimal(std::int64_t value, int width)
    {
        char digits[text::maxDecimal];
        const std::size_t size = text::writeSigned(digits, value);
        const std::size_t pad = static_cast<std::size_t>(width) > size ? static_cast<std::size_t>(width) - size : 0;
        room(spaceRun + text::maxDecimal);
        std::memset(at_.out, ' ', spaceRun);
        std::memcpy(at_.out + pad, digits, text::maxDecimal);
        at_.out += pad + size;
    }
    // Ends the line; the next starts at column 0.
    void newLine()
    {
        character('\n');
        at_.column = at_.start - at_.out;
        if (!ClassOutput::heldConsole_.empty()) [[unlikely]]
            at_ = consoleReleased(at_);
    }
    // Keeps what was written; the plain writes go on from there.
    void close()
    {
        if (!ClassOutput::lineOpen_)
            return;
        committed(at_);
        ClassOutput::lineOpen_ = false;
        if (ClassOutput::column_ == 0)
            ClassOutput::lineEnded();
    }

private:
    static constexpr std::size_t shortHex = 8;
    // Short runs of spaces are stored as one fixed block.
    static constexpr std::size_t spaceRun = 32;
    // Room is claimed in runs of at least this size; a longer text goes to
    // the stream at once.
    static constexpr std::size_t minimumRoom = 4096;
    struct Cursor {
        char* start;   // the first byte not yet kept by the stream
        char* out;
        char* limit;
        std::int64_t column;   // the column at `start`
    };
    static Cursor claimed(std::int64_t column, std::size_t size)
    {
        OutputStream& stream = *ClassOutput::listingFile_;
        char* start = stream.claim(size);
        return {start, start, start + stream.unused(), column};
    }
    static std::int64_t committed(const Cursor& at)
    {
        ClassOutput::listingFile_->advance(static_cast<std::size_t>(at.out - at.start));
        ClassOutput::column_ = at.column + (at.out - at.start);
        return ClassOutput::column_;
    }
    static Cursor grown(Cursor at, std::size_t size);
    static Cursor longText(Cursor at, std::string_view text);
    static Cursor consoleReleased(Cursor at);
    void room(std::size_t size)
    {
        if (static_cast<std::size_t>(at_.limit - at_.out) < size) [[unlikely]]
            at_ = grown(at_, size);
    }

    Cursor at_;
};

double floatFromBits(std::uint32_t bits);
double doubleFromBits(std::uint32_t high, std::uint32_t low);
