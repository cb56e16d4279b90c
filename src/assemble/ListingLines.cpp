#include "assemble/ListingLines.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace assemble {
namespace {
constexpr std::string_view headingStart = "==> ";
constexpr std::string_view headingEnd = " <==";
// What one read of a source asks for.
constexpr std::size_t readSize = std::size_t{256} << 10;

bool isHeading(std::string_view text)
{
    return text.size() >= headingStart.size() + headingEnd.size() && text.starts_with(headingStart) &&
           text.ends_with(headingEnd);
}

// Whether a line holds nothing to read: it is empty, a comment, or braces
// and commas alone; blanks stand before `indent` and none at it.
bool holdsNoValue(std::string_view text, std::size_t indent)
{
    std::size_t at = indent;
    if (text.substr(at).starts_with("//"))
        return true;
    for (; at < text.size(); ++at)
        if (!isBlank(text[at]) && text[at] != '{' && text[at] != '}' && text[at] != ',')
            return false;
    return true;
}
}  // namespace

// Moves the text not taken yet to the other room, then reads until a line
// end is in view or the source ends. The room of the line taken last is
// left as it is.
void ListingLines::readMore()
{
    Room& room = rooms_[room_ ^ 1];
    const std::size_t kept = view_.size();
    if (room.size < kept + readSize)
        room.grow(std::max(kept + readSize, 2 * room.size), 0);
    if (kept > 0)
        std::memcpy(room.bytes.get(), view_.data(), kept);
    std::size_t filled = kept;
    while (!sourceEnded_) {
        if (filled == room.size)
            room.grow(2 * room.size, filled);
        const std::size_t got = source_->read(room.bytes.get() + filled, room.size - filled);
        sourceEnded_ = got == 0;
        const bool lineEnds = std::memchr(room.bytes.get() + filled, '\n', got) != nullptr;
        filled += got;
        if (lineEnds)
            break;
    }
    room_ ^= 1;
    view_ = std::string_view(room.bytes.get(), filled);
}

// Room that is written before it is read: not cleared first, which a line
// of a hundred megabytes would pay for at each step of its growth.
void ListingLines::Room::grow(std::size_t newSize, std::size_t keep)
{
    std::unique_ptr<char[]> more = std::make_unique_for_overwrite<char[]>(newSize);
    if (keep > 0)
        std::memcpy(more.get(), bytes.get(), keep);
    bytes = std::move(more);
    size = newSize;
}

namespace {
// The line that starts `text`: where its end ("\n") stands, npos when it
// has none, and where its first character other than a blank stands, at
// most its end. Both are found in one pass, sixteen characters at a time
// where the machine compares so many at once.
struct LineSpan {
    std::size_t end, indent;
};

LineSpan spanOf(std::string_view text)
{
    std::size_t at = 0, indent = std::string_view::npos;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n'), space = _mm_set1_epi8(' ');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
        const auto others = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space))) & 0xFFFFu;
        if (indent == std::string_view::npos && others != 0)
            indent = at + static_cast<std::size_t>(std::countr_zero(others));
        if (ends != 0) {
            // A tab or "\r" where the spaces end is a blank too.
            return {at + static_cast<std::size_t>(std::countr_zero(ends)), skipBlanksFrom(text, indent)};
        }
    }
#endif
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(0, end);
    return {end, skipBlanksFrom(line, indent == std::string_view::npos ? at : indent)};
}
}  // namespace

bool ListingLines::findLine()
{
    LineSpan span = spanOf(view_);
    if (span.end == std::string_view::npos && source_ && !sourceEnded_) {
        readMore();
        span = spanOf(view_);
    }
    if (view_.empty())
        return false;
    const std::size_t end = span.end;
    const std::string_view text = view_.substr(0, end);
    shown_ = {text, number_ + 1, static_cast<std::uint32_t>(span.indent)};
    shownSize_ = end == std::string_view::npos ? view_.size() : end + 1;
    hasShown_ = true;
    shownIsHeading_ = isHeading(text);
    shownHoldsValue_ = false;
    return true;
}

const TextLine* ListingLines::peekOver()
{
    while (const TextLine* line = peekLine()) {
        if (shownHoldsValue_ || !holdsNoValue(line->text, line->indent)) {
            shownHoldsValue_ = true;
            return line;
        }
        takeLine();
    }
    return nullptr;
}

void ListingLines::endsWhere(std::string_view expected) const
{
    throw TextFault{lastNumber(), 0, "the listing ends where " + std::string(expected) + " was expected"};
}

std::optional<std::string> ListingLines::nextPart()
{
    while (hasShown_ || findLine()) {
        const bool heading = shownIsHeading_;
        const TextLine line = takeLine();
        if (heading)
            return std::string(line.text.substr(headingStart.size(),
                                                line.text.size() - headingStart.size() - headingEnd.size()));
    }
    return std::nullopt;
}

}  // namespace assemble
