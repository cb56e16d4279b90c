#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "assemble/ListingText.h"

// Reading one listing line from left to right, once: tokens, literals and
// the operand values they give, each fault told at its column.
namespace assemble {

// A blank between tokens: a space, a tab, or the "\r" of a line end.
constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The first column from `at` on that holds no blank, or the text's size.
// The listing indents with spaces, passed over eight at a time; every line
// is indented, most by more than eight.
inline std::size_t skipBlanksFrom(std::string_view text, std::size_t at)
{
    // Mostly asked where no blank stands.
    if (at < text.size() && !isBlank(text[at]))
        return at;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t spaces = 0x2020202020202020u;
        for (; at + 8 <= text.size(); at += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            if (const std::uint64_t other = word ^ spaces; other != 0) {
                at += static_cast<std::size_t>(std::countr_zero(other)) / 8;
                break;
            }
        }
    }
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// The text without the blanks around it.
inline std::string_view trimmed(std::string_view text)
{
    const std::size_t first = skipBlanksFrom(text, 0);
    std::size_t end = text.size();
    while (end > first && isBlank(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

namespace cursor_detail {
// Each character's value as a hexadecimal digit, or -1.
constexpr std::array<std::int8_t, 256> hexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i)
        values[static_cast<std::size_t>('0' + i)] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values[static_cast<std::size_t>('A' + i)] = static_cast<std::int8_t>(10 + i);
        values[static_cast<std::size_t>('a' + i)] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}();
// The characters that end a value.
constexpr std::array<bool, 256> valueEnds = [] {
    std::array<bool, 256> ends{};
    for (const char c : {' ', '\t', '\r', ',', ']', '}'})
        ends[static_cast<std::uint8_t>(c)] = true;
    return ends;
}();
}  // namespace cursor_detail

// The value of a hexadecimal digit, or -1.
inline int hexValue(char c)
{
    return cursor_detail::hexValues[static_cast<std::uint8_t>(c)];
}

// The listing's own numbers, in the digits that always fit: "0x" and up to
// 15 hexadecimal digits, or up to 18 decimal ones. False for any other token.
inline bool parseShortNumber(std::string_view token, std::int64_t& value)
{
    constexpr std::size_t hexDigits = 15, decimalDigits = 18;
    std::uint64_t magnitude = 0;
    if (token.size() > 2 && token.size() <= 2 + hexDigits && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        for (const char c : token.substr(2)) {
            const int digit = hexValue(c);
            if (digit < 0)
                return false;
            magnitude = magnitude << 4 | static_cast<std::uint64_t>(digit);
        }
        value = static_cast<std::int64_t>(magnitude);
        return true;
    }
    const bool negative = token.starts_with('-');
    const std::string_view digits = token.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > decimalDigits)
        return false;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}
// Appends the bytes that `digits` spells, two hexadecimal digits each; false
// (with nothing appended) when it is empty, odd or holds another character.
bool appendHexBytes(std::string_view digits, std::vector<std::uint8_t>& code);

// Appends `value` in `bytes` bytes, high byte first.
inline void appendBigEndian(std::vector<std::uint8_t>& code, std::uint32_t value, std::uint32_t bytes)
{
    for (std::uint32_t shift = 8 * bytes; shift > 0; shift -= 8)
        code.push_back(static_cast<std::uint8_t>(value >> (shift - 8)));
}

class LineCursor {
public:
    explicit LineCursor(const TextLine& line, std::size_t at = 0)
        : text_(line.text), at_(at), number_(line.number), indent_(line.indent)
    {
    }

    std::size_t at() const { return at_; }
    bool atEnd() const { return at_ == text_.size(); }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipBlanks() { at_ = skipBlanksFrom(text_, at_ < indent_ ? indent_ : at_); }
    // The text from here up to the next blank, `stop` or the end.
    std::string_view token(char stop = ' ')
    {
        const std::size_t first = at_;
        while (at_ < text_.size() && !isBlank(text_[at_]) && text_[at_] != stop)
            ++at_;
        return text_.substr(first, at_ - first);
    }
    bool take(std::string_view literal)
    {
        if (!text_.substr(at_).starts_with(literal))
            return false;
        at_ += literal.size();
        return true;
    }
    // The next word, after the blanks before it: up to a blank or the end.
    std::string_view word()
    {
        skipBlanks();
        return token();
    }
    // Takes the word here when it is `expected`.
    bool takeWord(std::string_view expected)
    {
        const std::size_t after = at_ + expected.size();
        return (after >= text_.size() || isBlank(text_[after])) && take(expected);
    }
    // A value, after the blanks before it: up to a blank, or a ",", "]" or
    // "}" that closes what holds it.
    std::string_view valueToken()
    {
        skipBlanks();
        return valueHere();
    }
    // The same from here, with no blanks before it.
    std::string_view valueHere()
    {
        const std::size_t first = at_;
        while (at_ < text_.size() && !cursor_detail::valueEnds[static_cast<std::uint8_t>(text_[at_])])
            ++at_;
        return text_.substr(first, at_ - first);
    }
    // Takes `literal`, or throws "expected " and `what`.
    void expect(std::string_view literal, std::string_view what)
    {
        if (!take(literal))
            fault("expected " + std::string(what));
    }
    // What is left of the line, without its trailing blanks.
    std::string_view rest() const
    {
        std::size_t end = text_.size();
        while (end > at_ && isBlank(text_[end - 1]))
            --end;
        return text_.substr(at_, end - at_);
    }
    void moveTo(std::size_t column) { at_ = column; }

    // Nothing but blanks, or a comment, up to the end of the line.
    void endOrComment()
    {
        skipBlanks();
        if (!atEnd() && !take("//"))
            fault("unexpected text after the operands");
    }

    [[noreturn]] void fault(std::string what) const { faultAtColumn(at_, std::move(what)); }
    [[noreturn]] void faultAtColumn(std::size_t column, std::string what) const
    {
        faultAt(TextLine{text_, number_, indent_}, column, std::move(what));
    }

    // The value of the number `token` that stands at `column`, for an
    // operand of `bytes` bytes, unsigned or signed; throws when it is no
    // number or does not fit.
    std::uint32_t unsignedValue(std::string_view token, std::size_t column, std::uint32_t bytes,
                                std::string_view of = "operand") const
    {
        const std::int64_t value = numberAt(token, column);
        if (value < 0 || static_cast<std::uint64_t>(value) >> (8 * bytes) != 0)
            doesNotFit(token, column, 'u', bytes, of);
        return static_cast<std::uint32_t>(value);
    }
    std::int32_t signedValue(std::string_view token, std::size_t column, std::uint32_t bytes,
                             std::string_view of = "operand") const
    {
        const std::int64_t value = numberAt(token, column);
        const std::int64_t limit = std::int64_t{1} << (8 * bytes - 1);
        if (value < -limit || value >= limit)
            doesNotFit(token, column, 's', bytes, of);
        return static_cast<std::int32_t>(value);
    }
    // The next token as an operand value.
    std::uint32_t unsignedOperand(std::uint32_t bytes, char stop = ' ')
    {
        if (std::uint32_t value = 0; takeShortHex(value, bytes, [stop](char c) { return isBlank(c) || c == stop; }))
            return value;
        const std::size_t column = at_;
        return unsignedValue(token(stop), column, bytes);
    }
    std::int32_t signedOperand(std::uint32_t bytes, char stop = ' ')
    {
        const std::size_t column = at_;
        return signedValue(token(stop), column, bytes);
    }

    // The next value as a field of `bytes` bytes, unsigned or signed (a Java
    // byte, short or int), as its bytes in two's complement.
    std::uint32_t fieldValue(std::uint32_t bytes, bool isSigned = false)
    {
        skipBlanks();
        const auto ends = [](char c) { return cursor_detail::valueEnds[static_cast<std::uint8_t>(c)]; };
        if (std::uint32_t value = 0; !isSigned && takeShortHex(value, bytes, ends))
            return value;
        const std::size_t column = at_;
        const std::string_view value = valueHere();
        if (isSigned)
            return static_cast<std::uint32_t>(signedValue(value, column, bytes, "field")) &
                   static_cast<std::uint32_t>((std::uint64_t{1} << (8 * bytes)) - 1);
        return unsignedValue(value, column, bytes, "field");
    }
    // A run of hex pairs up to the end of the line, blanks between them or
    // not, appended to `into`.
    void hexPairs(std::vector<std::uint8_t>& into);

    // The text from `column` up to here.
    std::string_view textFrom(std::size_t column) const { return text_.substr(column, at_ - column); }
    // Throws "a value that does not fit its operand" (or `of`, "field") for
    // `token` at `column` and `bytes` bytes, 'u'nsigned or 's'igned.
    [[noreturn]] void doesNotFit(std::string_view token, std::size_t column, char sign, std::uint32_t bytes,
                                 std::string_view of = "operand") const;

private:
    // The value here in the form the listing writes most, "0x" and up to 15
    // hexadecimal digits up to a character that `isEnd` or the end of the
    // line ends it at, read and taken in one pass when it fits `bytes`
    // bytes; false, with nothing taken, for any other text or value.
    template <class IsEnd>
    bool takeShortHex(std::uint32_t& value, std::uint32_t bytes, IsEnd isEnd)
    {
        constexpr std::size_t hexDigits = 15;
        std::size_t at = at_;
        if (at + 2 >= text_.size() || text_[at] != '0' || (text_[at + 1] != 'x' && text_[at + 1] != 'X'))
            return false;
        at += 2;
        const std::size_t first = at;
        std::uint64_t magnitude = 0;
        for (int digit = 0; at < text_.size() && (digit = hexValue(text_[at])) >= 0; ++at)
            magnitude = magnitude << 4 | static_cast<std::uint64_t>(digit);
        if (at == first || at - first > hexDigits || (at < text_.size() && !isEnd(text_[at])) ||
            magnitude >> (8 * bytes) != 0)
            return false;
        at_ = at;
        value = static_cast<std::uint32_t>(magnitude);
        return true;
    }
    std::int64_t numberAt(std::string_view token, std::size_t column) const
    {
        std::int64_t value = 0;
        if (!parseShortNumber(token, value))
            value = longNumberAt(token, column);
        return value;
    }
    // A number in a form longer than the short ones, or the fault.
    std::int64_t longNumberAt(std::string_view token, std::size_t column) const;

    std::string_view text_;
    std::size_t at_ = 0;
    std::uint32_t number_;
    std::uint32_t indent_;   // the line's: blanks before it
};

}  // namespace assemble
