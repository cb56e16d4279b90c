#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListingOptions.h"
#include "core/TextFormat.h"
#include "io/OutputStream.h"

class Console;

// The listing writer: the listing's stream, its current column and indent,
// through which labels, values and comments are placed at fixed columns, and
// the style and reading the listing is made in. One per listing, passed to
// every print path. The class written back goes to a CodeSink
// (io/CodeSink.h).
class ClassOutput {
public:
    // Where values and comments stand on a listing line, and the indent of
    // the class-level lines; nested lines stand `indentStep` further in.
    static constexpr int valueColumn = 26;
    static constexpr int commentColumn = 44;
    static constexpr int classIndent = 4;
    static constexpr int indentStep = 2;

    // The writer attaches itself to the console while it lives.
    ClassOutput(OutputStream& listing, ListingOptions options, Console& console);
    ~ClassOutput();
    ClassOutput(const ClassOutput&) = delete;
    ClassOutput& operator=(const ClassOutput&) = delete;

    const ListingOptions& options() const { return options_; }
    Console& console() const { return *console_; }
    bool braced() const { return options_.braced; }
    Reading reading() const { return options_.reading; }
    bool current() const { return options_.current(); }

    // Text side. Each adds the characters it writes to the column.
    void printString(std::string_view text)
    {
        listingFile_->write(text);
        column_ += static_cast<std::int64_t>(text.size());
    }
    void printDec8(std::uint8_t value);
    void printDec16(std::uint16_t value);
    void printDec32(std::uint32_t value);   // as signed
    void printHex8(std::uint8_t value);      // 0x%02X
    void printHex16(std::uint16_t value);    // 0x%04X
    void printHex32(std::uint32_t value);    // 0x%08X
    void printRawHex8(std::uint8_t value);   // %02X
    void printRawHex16(std::uint16_t value); // %04X
    void printRawHex32(std::uint32_t value); // %08X
    void printHex64(std::uint32_t high, std::uint32_t low);
    // Every byte as "%02X", followed by a space when `spaced`.
    void printHexBytes(const std::uint8_t* bytes, std::size_t count, bool spaced);
    void printFloat(std::uint32_t bits);
    void printDouble(std::uint32_t high, std::uint32_t low);
    // Spaces up to the target column, and always at least one.
    void padTo(int target)
    {
        const std::int64_t count = column_ < target ? target - column_ : 1;
        listingFile_->putSpaces(static_cast<std::size_t>(count));
        column_ += count;
    }
    void toIndent() { padTo(indent_); }
    void toValue() { padTo(valueColumn); }
    void toComment() { padTo(commentColumn); }
    void newLine()
    {
        listingFile_->put('\n');
        lineEnded();
    }
    std::int64_t column() const { return column_; }

    // The console's texts: written at once, unless the console is the
    // listing's own stream and a line is under way; then they follow as soon
    // as that line has ended, so that no listing line is ever split.
    void writeConsole(OutputStream& console, std::string_view text);
    // Writes console texts still held back, as at the end of a line.
    void releaseConsole();

private:
    friend class ListingLine;
    friend class IndentScope;
    friend class BlockScope;
    void printHexDigits(std::uint64_t value, int digits, bool prefix);
    void printDecimal(std::int64_t value);
    void lineEnded()
    {
        column_ = 0;
        if (!heldConsole_.empty()) [[unlikely]]
            releaseConsole();
    }
    OutputStream* listingFile_ = nullptr;
    std::int64_t column_ = 0;
    int indent_ = classIndent;
    bool lineOpen_ = false;
    std::string heldConsole_;
    ListingOptions options_;
    Console* console_;
    ClassOutput* outerWriter_;   // the writer the console went to before this one
};

// Lines nested one level deeper while the scope lasts.
class IndentScope {
public:
    explicit IndentScope(ClassOutput& out) : out_(out) { out_.indent_ += ClassOutput::indentStep; }
    ~IndentScope() { out_.indent_ -= ClassOutput::indentStep; }
    IndentScope(const IndentScope&) = delete;
    IndentScope& operator=(const IndentScope&) = delete;

private:
    ClassOutput& out_;
};

// A braced block: a "{" line, the lines inside one level deeper, and a
// closing line ("}" or "},") at the level of the "{". The braces stand at the
// indent, or one level in. In the flat style there are no brace lines, and
// the lines inside stand at the indent or one level in.
enum class Braces { AtIndent, Nested };
enum class FlatLines { AtIndent, Nested };
class BlockScope {
public:
    BlockScope(ClassOutput& out, std::string_view close, FlatLines flat, Braces braces = Braces::AtIndent);
    ~BlockScope();
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

private:
    ClassOutput& out_;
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
    explicit ListingLine(ClassOutput& out) : out_(out)
    {
        out_.lineOpen_ = true;
        at_ = claimed(out_, out_.column_, minimumRoom);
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
    void toIndent() { padTo(out_.indent_); }
    void toValue() { padTo(ClassOutput::valueColumn); }
    void toComment() { padTo(ClassOutput::commentColumn); }
    void text(std::string_view text)
    {
        if (text.size() > minimumRoom) [[unlikely]] {
            at_ = longText(out_, at_, text);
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
        if (!out_.heldConsole_.empty()) [[unlikely]]
            at_ = consoleReleased(out_, at_);
    }
    // Keeps what was written; the plain writes go on from there.
    void close()
    {
        if (!out_.lineOpen_)
            return;
        committed(out_, at_);
        out_.lineOpen_ = false;
        if (out_.column_ == 0)
            out_.lineEnded();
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
    static Cursor claimed(ClassOutput& out, std::int64_t column, std::size_t size)
    {
        OutputStream& stream = *out.listingFile_;
        char* start = stream.claim(size);
        return {start, start, start + stream.unused(), column};
    }
    static std::int64_t committed(ClassOutput& out, const Cursor& at)
    {
        out.listingFile_->advance(static_cast<std::size_t>(at.out - at.start));
        out.column_ = at.column + (at.out - at.start);
        return out.column_;
    }
    static Cursor grown(ClassOutput& out, Cursor at, std::size_t size);
    static Cursor longText(ClassOutput& out, Cursor at, std::string_view text);
    static Cursor consoleReleased(ClassOutput& out, Cursor at);
    void room(std::size_t size)
    {
        if (static_cast<std::size_t>(at_.limit - at_.out) < size) [[unlikely]]
            at_ = grown(out_, at_, size);
    }

    ClassOutput& out_;
    Cursor at_;
};

double floatFromBits(std::uint32_t bits);
double doubleFromBits(std::uint32_t high, std::uint32_t low);
