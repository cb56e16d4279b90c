#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assemble/ListingText.h"

// The lines of a listing taken in order, as a walk of the class's
// descriptions asks for them, and the values on them.
namespace assemble {

// Whether a line holds nothing to read: it is empty, a comment, or braces
// and commas alone.
bool holdsNoValue(std::string_view text);

// A place on a line, moved on as its words and values are taken.
class LineCursor {
public:
    explicit LineCursor(const TextLine& line, std::size_t at = 0) : line_(&line), at_(at) {}

    const TextLine& line() const { return *line_; }
    std::size_t column() const { return at_; }
    std::string_view rest() const { return line_->text.substr(at_); }
    bool atEnd() const { return at_ >= line_->text.size(); }
    char peek() const { return atEnd() ? '\0' : line_->text[at_]; }

    void skipSpaces();
    // The characters up to the next space, after the spaces before them.
    std::string_view word();
    // A value's characters: up to a space, or a ",", "]" or "}" that
    // closes what holds it.
    std::string_view token();
    // Takes `text` when the line goes on with it (after spaces), else false.
    bool take(std::string_view text);
    void expect(std::string_view text, std::string_view what);
    // A number that fits `width` bytes unsigned, or with `isSigned` signed
    // (a Java byte, short or int), as its bytes in two's complement.
    std::uint32_t number(std::uint8_t width, bool isSigned = false);
    // A run of hex pairs up to the end of the line, spaces between them or
    // not, appended to `into`.
    void hexBytes(std::vector<std::uint8_t>& into);

    [[noreturn]] void fail(std::string what) const { faultAt(*line_, at_, std::move(what)); }

private:
    const TextLine* line_;
    std::size_t at_;
};

// The lines from some place on, past those that hold no value.
class ListingLines {
public:
    explicit ListingLines(std::span<const TextLine> lines) : lines_(lines) {}

    // The next line that holds a value; at the end, a fault that says the
    // listing ends where `expected` was expected.
    const TextLine& next(std::string_view expected);
    // The same, left to be taken again; null at the end.
    const TextLine* peek();
    bool atEnd() { return peek() == nullptr; }
    // Every line from the next on, those that hold no value included, for
    // the jobs that read lines of their own form (the code).
    std::span<const TextLine> remaining() const { return lines_.subspan(at_); }
    void skip(std::size_t lines) { at_ += lines; }
    // The line taken last; null before the first.
    const TextLine* last() const { return last_; }
    // The number of the last line, for a fault at the end.
    std::uint32_t lastNumber() const { return lines_.empty() ? 0 : lines_.back().number; }

private:
    std::span<const TextLine> lines_;
    std::size_t at_ = 0;
    const TextLine* last_ = nullptr;
};

}  // namespace assemble
