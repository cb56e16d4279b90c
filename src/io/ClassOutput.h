#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ListingOptions.h"
#include "core/TextFormat.h"
#include "io/JsonWriter.h"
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

    // The JSON view (OutputFormat::Json): the document's writer over the
    // same stream, and the name the document gives the class.
    JsonWriter& json() { return json_; }
    const std::string& documentName() const { return documentName_; }
    void setDocumentName(std::string name) { documentName_ = std::move(name); }

    // Text side. Each adds the characters it writes to the column.
    void printString(std::string_view text)
    {
        // Labels and names, most texts, are moved in place rather than by a
        // call.
        if (text.size() <= shortText) {
            text::copyText(listingFile_->claim(shortText), text);
            listingFile_->advance(text.size());
        } else {
            listingFile_->write(text);
        }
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
        // The usual short padding stored as one fixed block.
        if (count <= shortPad) {
            std::memset(listingFile_->claim(shortPad), ' ', shortPad);
            listingFile_->advance(static_cast<std::size_t>(count));
        } else {
            listingFile_->putSpaces(static_cast<std::size_t>(count));
        }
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
    static constexpr std::size_t shortText = 32;
    static constexpr std::int64_t shortPad = 32;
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
    JsonWriter json_;
    std::string documentName_;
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

// A piece of a listing line, or of several, written straight into room its
// line has claimed for the whole piece at once (ListingLine::piece), so that
// its writes check nothing; its line keeps it when it is done
// (ListingLine::keep). Each write needs room for what it adds; padTo for
// `padRun` bytes or its padding, whichever is more.
class LinePiece {
public:
    // Short runs of spaces are stored as one fixed block.
    static constexpr std::int64_t padRun = 32;
    // Byte runs up to this length are written in place.
    static constexpr std::size_t shortHex = 8;

    std::int64_t column() const { return reinterpret_cast<std::intptr_t>(out_) - lineStart_; }
    // Spaces up to the target column, and always at least one.
    void padTo(std::int64_t target)
    {
        const std::int64_t count = target - column();
        if (count > padRun) [[unlikely]] {
            std::memset(out_, ' ', static_cast<std::size_t>(count));
            out_ += count;
            return;
        }
        std::memset(out_, ' ', padRun);
        out_ += count > 1 ? count : 1;
    }
    void text(std::string_view text) { out_ = text::copyText(out_, text); }
    // A text of at most `Size` bytes that lies in `Size` readable bytes: one
    // move of that size, and room for it.
    template <std::size_t Size>
    void paddedText(std::string_view text)
    {
        std::memcpy(out_, text.data(), Size);
        out_ += text.size();
    }
    void character(char c) { *out_++ = c; }
    // Exactly `digits` upper-case hexadecimal digits (at most 16).
    void hex(std::uint64_t value, int digits)
    {
        for (int i = digits - 2; i >= 0; i -= 2, value >>= 8)
            std::memcpy(out_ + i, text::hexPair(static_cast<std::uint8_t>(value)), 2);
        if (digits % 2)
            out_[0] = text::hexPairs[2 * (value & 0xF) + 1];
        out_ += digits;
    }
    // "0x" and at least four hexadecimal digits: an index or an offset.
    void index(std::uint32_t value) { out_ = text::writeIndex(out_, value); }
    // Each byte as two hexadecimal digits; at most `shortHex` bytes.
    void hexBytes(const std::uint8_t* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i, out_ += 2)
            std::memcpy(out_, text::hexPair(bytes[i]), 2);
    }
    // "%d".
    void decimal(std::int64_t value) { out_ += text::writeSigned(out_, value); }
    // "%*d": right-aligned in `width` characters (at most padRun), wider when
    // needed; room for padRun and text::maxDecimal bytes.
    void decimal(std::int64_t value, int width)
    {
        char digits[text::maxDecimal];
        const std::size_t size = text::writeSigned(digits, value);
        const std::size_t pad = static_cast<std::size_t>(width) > size ? static_cast<std::size_t>(width) - size : 0;
        std::memset(out_, ' ', padRun);
        std::memcpy(out_ + pad, digits, text::maxDecimal);
        out_ += pad + size;
    }

    // Ends the line; the next starts at column 0.
    void newLine()
    {
        *out_++ = '\n';
        lineStart_ = reinterpret_cast<std::intptr_t>(out_);
    }

private:
    friend class ListingLine;
    LinePiece(char* out, std::intptr_t lineStart) : out_(out), lineStart_(lineStart) {}
    char* out_;
    std::intptr_t lineStart_;   // where column 0 is, or would be
};

// Listing lines written straight into the listing's buffer, from the
// listing's current column on: the writer keeps the column and claims room
// as the text grows. Nothing else may write to the listing while it is open;
// console texts wait for the end of the line. Each write claims room for
// itself; a line of many pieces of bounded size claims room for them at
// once. Every operation is inline, and the rare slow paths take and give
// back the state by value.
class ListingLine {
public:
    explicit ListingLine(ClassOutput& out) : out_(out), at_(claimed(out, out.column_, minimumRoom))
    {
        out_.lineOpen_ = true;
    }
    ~ListingLine() { close(); }
    ListingLine(const ListingLine&) = delete;
    ListingLine& operator=(const ListingLine&) = delete;

    int indent() const { return out_.indent_; }
    std::int64_t column() const { return at_.piece.column(); }
    // Room for `size` bytes, written by the piece and kept with keep(); no
    // other write may come between.
    LinePiece piece(std::size_t size)
    {
        room(size);
        return at_.piece;
    }
    // Console texts held back follow a piece that ends a line.
    void keep(const LinePiece& piece)
    {
        at_.piece = piece;
        if (!out_.heldConsole_.empty()) [[unlikely]]
            at_ = consoleReleased(out_, at_);
    }

    // Spaces up to the target column, and always at least one.
    void padTo(std::int64_t target)
    {
        const std::int64_t count = target - column();
        room(static_cast<std::size_t>(count > LinePiece::padRun ? count : LinePiece::padRun));
        at_.piece.padTo(target);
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
        at_.piece.text(text);
    }
    void character(char c)
    {
        room(1);
        at_.piece.character(c);
    }
    void hex(std::uint64_t value, int digits)
    {
        room(16);
        at_.piece.hex(value, digits);
    }
    void index(std::uint32_t value)
    {
        room(10);
        at_.piece.index(value);
    }
    // Each byte as two hexadecimal digits.
    void hexBytes(const std::uint8_t* bytes, std::size_t count)
    {
        // The few bytes of an instruction, in place; runs take the word loop.
        if (count <= LinePiece::shortHex) {
            room(2 * LinePiece::shortHex);
            at_.piece.hexBytes(bytes, count);
            return;
        }
        while (count > 0) {
            const std::size_t take = count < minimumRoom / 2 ? count : minimumRoom / 2;
            room(2 * take);
            at_.piece.out_ = text::writeHexBytes(at_.piece.out_, bytes, take);
            bytes += take;
            count -= take;
        }
    }
    void decimal(std::int64_t value)
    {
        room(text::maxDecimal);
        at_.piece.decimal(value);
    }
    void decimal(std::int64_t value, int width)
    {
        room(LinePiece::padRun + text::maxDecimal);
        at_.piece.decimal(value, width);
    }
    // Ends the line; the next starts at column 0.
    void newLine()
    {
        room(1);
        at_.piece.newLine();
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
    // Room is claimed in runs of at least this size; a longer text goes to
    // the stream at once.
    static constexpr std::size_t minimumRoom = 4096;
    struct Cursor {
        char* start;   // the first byte not yet kept by the stream
        LinePiece piece;
        char* limit;
    };
    static Cursor claimed(ClassOutput& out, std::int64_t column, std::size_t size)
    {
        OutputStream& stream = *out.listingFile_;
        char* start = stream.claim(size);
        return {start, LinePiece{start, reinterpret_cast<std::intptr_t>(start) - column}, start + stream.unused()};
    }
    static std::int64_t committed(ClassOutput& out, const Cursor& at)
    {
        out.listingFile_->advance(static_cast<std::size_t>(at.piece.out_ - at.start));
        out.column_ = at.piece.column();
        return out.column_;
    }
    static Cursor grown(ClassOutput& out, Cursor at, std::size_t size);
    static Cursor longText(ClassOutput& out, Cursor at, std::string_view text);
    static Cursor consoleReleased(ClassOutput& out, Cursor at);
    void room(std::size_t size)
    {
        if (static_cast<std::size_t>(at_.limit - at_.piece.out_) < size) [[unlikely]]
            at_ = grown(out_, at_, size);
    }

    ClassOutput& out_;
    Cursor at_;
};

double floatFromBits(std::uint32_t bits);
double doubleFromBits(std::uint32_t high, std::uint32_t low);
