#include "assemble/ListingLines.h"

#include <array>
#include <limits>

namespace assemble {
namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The value of each character as a hex digit; -1 for those that are none.
constexpr std::array<std::int8_t, 256> hexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit)
        values['0' + digit] = static_cast<std::int8_t>(digit);
    for (int digit = 0; digit < 6; ++digit) {
        values['A' + digit] = static_cast<std::int8_t>(10 + digit);
        values['a' + digit] = static_cast<std::int8_t>(10 + digit);
    }
    return values;
}();

const char* widthName(std::uint8_t width) { return width == 1 ? "a u1" : width == 2 ? "a u2" : "a u4"; }
const char* signedName(std::uint8_t width) { return width == 1 ? "a byte" : width == 2 ? "a short" : "an int"; }
}  // namespace

bool holdsNoValue(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (text.substr(at).starts_with("//"))
        return true;
    for (; at < text.size(); ++at)
        if (!isSpace(text[at]) && text[at] != '{' && text[at] != '}' && text[at] != ',')
            return false;
    return true;
}

void LineCursor::skipSpaces()
{
    while (!atEnd() && isSpace(line_->text[at_]))
        ++at_;
}

std::string_view LineCursor::word()
{
    skipSpaces();
    const std::size_t start = at_;
    while (!atEnd() && !isSpace(line_->text[at_]))
        ++at_;
    return line_->text.substr(start, at_ - start);
}

bool LineCursor::take(std::string_view text)
{
    skipSpaces();
    if (!rest().starts_with(text))
        return false;
    at_ += text.size();
    return true;
}

void LineCursor::expect(std::string_view text, std::string_view what)
{
    if (!take(text))
        fail("expected " + std::string(what));
}

std::string_view LineCursor::token()
{
    skipSpaces();
    const std::size_t start = at_;
    while (!atEnd() && !isSpace(line_->text[at_]) && line_->text[at_] != ',' && line_->text[at_] != ']' &&
           line_->text[at_] != '}')
        ++at_;
    return line_->text.substr(start, at_ - start);
}

std::uint32_t LineCursor::number(std::uint8_t width, bool isSigned)
{
    skipSpaces();
    const std::size_t start = at_;
    const std::string_view token = this->token();
    std::int64_t value = 0;
    if (!parseNumber(token, value)) {
        at_ = start;
        fail(token.empty() ? "expected a number" : "expected a number, not \"" + std::string(token) + "\"");
    }
    const std::int64_t span = std::int64_t{1} << (8 * width);
    const std::int64_t least = isSigned ? -span / 2 : 0;
    const std::int64_t most = isSigned ? span / 2 - 1 : span - 1;
    if (value < least || value > most) {
        at_ = start;
        fail(std::string(token) + " does not fit " + (isSigned ? signedName(width) : widthName(width)));
    }
    return static_cast<std::uint32_t>(value & (span - 1));
}

void LineCursor::hexBytes(std::vector<std::uint8_t>& into)
{
    // Room for the most bytes the rest of the line can hold, given back
    // once the bytes are known.
    const std::string_view text = line_->text;
    const std::size_t start = into.size();
    into.resize(start + (text.size() - at_) / 2);
    std::uint8_t* out = into.data() + start;
    while (at_ < text.size()) {
        if (isSpace(text[at_])) {
            ++at_;
            continue;
        }
        const int high = hexValues[static_cast<unsigned char>(text[at_])];
        const int low = at_ + 1 < text.size() ? hexValues[static_cast<unsigned char>(text[at_ + 1])] : -1;
        if (high < 0 || low < 0) {
            into.resize(start);
            fail("expected a byte in hex, two digits");
        }
        *out++ = static_cast<std::uint8_t>(high << 4 | low);
        at_ += 2;
    }
    into.resize(static_cast<std::size_t>(out - into.data()));
}

const TextLine* ListingLines::peek()
{
    while (at_ < lines_.size() && holdsNoValue(lines_[at_].text))
        ++at_;
    return at_ < lines_.size() ? &lines_[at_] : nullptr;
}

const TextLine& ListingLines::next(std::string_view expected)
{
    const TextLine* line = peek();
    if (!line)
        throw TextFault{lastNumber(), 0, "the listing ends where " + std::string(expected) + " was expected"};
    ++at_;
    last_ = line;
    return *line;
}

}  // namespace assemble
