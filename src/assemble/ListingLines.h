#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assemble/LineCursor.h"
#include "assemble/ListingText.h"

// The lines of a listing taken in order, as a walk of the class's
// descriptions asks for them, and the values on them. The text is read as
// it is taken, never held whole.
namespace assemble {

// Where a listing's text comes from when it is not in memory: its bytes in
// order, a run at a time.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Up to `size` bytes of the text into `room`; 0 once it has ended.
    virtual std::size_t read(char* room, std::size_t size) = 0;
};

// The lines of a text split at "\n" (a "\r" before it is kept in the line),
// numbered from 1. Headings ("==> NAME <=="), which tumbex-list writes
// between the classes of several inputs, split the text into parts: a part
// ends at the next heading as at the text's end.
//
// A line handed out stays as it is while the next line is looked at and
// taken; the lines before it may be gone.
class ListingLines {
public:
    // A text in memory, which must outlive the lines.
    explicit ListingLines(std::string_view text) : view_(text) {}
    explicit ListingLines(TextSource& source) : source_(&source) {}

    // The lines as they stand, those that hold no value included, for the
    // jobs that read lines of their own form (the code); null at the end of
    // the part.
    const TextLine* peekLine()
    {
        if (!hasShown_ && !findLine())
            return nullptr;
        return shownIsHeading_ ? nullptr : &shown_;
    }
    // The line peekLine shows, taken; it must show one.
    TextLine takeLine()
    {
        hasShown_ = false;
        view_.remove_prefix(shownSize_);
        ++number_;
        return shown_;
    }

    // The next line that holds a value; at the end, a fault that says the
    // listing ends where `expected` was expected.
    TextLine next(std::string_view expected)
    {
        if (!peek())
            endsWhere(expected);
        lastValue_ = number_ + 1;
        return takeLine();
    }
    // The same, left to be taken again; null at the end of the part.
    const TextLine* peek() { return hasShown_ && shownHoldsValue_ ? &shown_ : peekOver(); }
    bool atEnd() { return peek() == nullptr; }
    // The number of the line `next` took last; 0 before the first.
    std::uint32_t lastValueNumber() const { return lastValue_; }
    // The number of the last line taken or passed over, for a fault at the end.
    std::uint32_t lastNumber() const { return number_; }

    // Past what is left of this part and its heading: the heading's NAME;
    // nothing at the text's end.
    std::optional<std::string> nextPart();

private:
    // Shows the next line, reading more of the source where it has no
    // whole line in view; false at the text's end.
    bool findLine();
    void readMore();
    const TextLine* peekOver();
    [[noreturn]] void endsWhere(std::string_view expected) const;

    std::string_view view_;   // the text not taken yet
    TextSource* source_ = nullptr;
    bool sourceEnded_ = false;
    // The text read, in one room while the other still holds the line
    // taken before.
    struct Room {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        // At least `newSize` bytes, the first `keep` of them kept.
        void grow(std::size_t newSize, std::size_t keep);
    };
    std::array<Room, 2> rooms_;
    std::size_t room_ = 0;
    TextLine shown_{};
    std::size_t shownSize_ = 0;   // the line and its end
    bool hasShown_ = false;
    bool shownIsHeading_ = false;
    bool shownHoldsValue_ = false;   // known to hold one
    std::uint32_t number_ = 0;
    std::uint32_t lastValue_ = 0;
};

}  // namespace assemble
