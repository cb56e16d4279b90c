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
}  // namespace cursor_detail

// The value of a hexadecimal digit, or -1.
inline int hexValue(char c)
{
    return cursor_detail::hexValues[static_cast<std::uint8_t>(c)];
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
    explicit LineCursor(const TextLine& line, std::size_t at = 0) : line_(line), text_(line.text), at_(at) {}

    std::size_t at() const { return at_; }
    bool atEnd() const { return at_ == text_.size(); }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipBlanks() { at_ = skipBlanksFrom(text_, at_ < line_.indent ? line_.indent : at_); }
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
    // Takes the next word, after the blanks before it, when it is `expected`.
    bool takeWord(std::string_view expected)
    {
        skipBlanks();
        const std::string_view rest = text_.substr(at_);
        if (!rest.starts_with(expected) || (rest.size() > expected.size() && !isBlank(rest[expected.size()])))
            return false;
        at_ += expected.size();
        return true;
    }
    // A value, after the blanks before it: up to a blank, or a ",", "]" or
    // "}" that closes what holds it.
    std::string_view valueToken();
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

    [[noreturn]] void fault(std::string what) const { faultAt(line_, at_, std::move(what)); }
    [[noreturn]] void faultAtColumn(std::size_t column, std::string what) const
    {
        faultAt(line_, column, std::move(what));
    }

    // The value of the number `token` that stands at `column`, for an
    // operand of `bytes` bytes, unsigned or signed; throws when it is no
    // number or does not fit.
    std::uint32_t unsignedValue(std::string_view token, std::size_t column, std::uint32_t bytes,
                                std::string_view of = "operand") const;
    std::int32_t signedValue(std::string_view token, std::size_t column, std::uint32_t bytes,
                             std::string_view of = "operand") const;
    // The next token as an operand value.
    std::uint32_t unsignedOperand(std::uint32_t bytes, char stop = ' ')
    {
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
    std::uint32_t fieldValue(std::uint32_t bytes, bool isSigned = false);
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
    std::int64_t numberAt(std::string_view token, std::size_t column) const;

    TextLine line_;
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace assemble
