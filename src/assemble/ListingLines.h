#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assemble/LineCursor.h"
#include "assemble/ListingText.h"

// The lines of a listing taken in order, as a walk of the class's
// descriptions asks for them, and the values on them.
namespace assemble {

// Whether a line holds nothing to read: it is empty, a comment, or braces
// and commas alone.
bool holdsNoValue(std::string_view text);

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
