/*
 * Converts between the modified UTF-8 of class files and the escaped, ordinary UTF-8 of the
 * listing. Going out, appendEscaped takes one UTF-16 unit at a time from unitAt, joins surrogate
 * pairs into one character and escapes quotes, backslashes, control characters, lone surrogates
 * and malformed bytes. Coming back, appendUnescaped turns characters and escapes into bytes and
 * splits characters above U+FFFF into two units again. The directions must stay in step: an escape
 * written by one has to be read by appendEscape as the same bytes.
 */
#include "core/ModifiedUtf8.h"

#include <algorithm>

namespace utf8 {
namespace {
constexpr char hexDigits[] = "0123456789ABCDEF";

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }
bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUnitEscape(std::string& out, std::uint32_t unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hexDigits[(unit >> shift) & 0xF];
}

void appendByteEscape(std::string& out, std::uint8_t byte)
{
    out += "\\x";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0xF];
}

// Writes ordinary UTF-8, which unlike the modified form has four-byte sequences. U+20AC becomes E2
// 82 AC. Surrogates are not filtered here; appendCharacter diverts them beforehand.
void appendCodePoint(std::string& out, std::uint32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// One UTF-16 unit of the text and the bytes that encode it, as modified
// UTF-8 allows only its shortest form (and C0 80 for U+0000).
struct Unit {
    std::uint32_t value = 0;
    std::size_t size = 0;   // 0: the byte at the start is not a valid unit
};

Unit unitAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::size_t left = bytes.size() - at;
    const std::uint8_t first = bytes[at];
    if (first >= 0x01 && first < 0x80)
        return {first, 1};
    if ((first & 0xE0) == 0xC0 && left >= 2 && isContinuation(bytes[at + 1])) {
        const std::uint32_t value = (first & 0x1Fu) << 6 | (bytes[at + 1] & 0x3Fu);
        // An overlong form is refused so that its bytes survive the round trip. C1 81 would decode
        // to 41 and come back as one byte; refused, it is shown as \xC1\x81.
        return value >= 0x80 || value == 0 ? Unit{value, 2} : Unit{};
    }
    if ((first & 0xF0) == 0xE0 && left >= 3 && isContinuation(bytes[at + 1]) && isContinuation(bytes[at + 2])) {
        const std::uint32_t value = (first & 0x0Fu) << 12 | (bytes[at + 1] & 0x3Fu) << 6 | (bytes[at + 2] & 0x3Fu);
        return value >= 0x800 ? Unit{value, 3} : Unit{};
    }
    return {};
}

void appendCharacter(std::string& out, std::uint32_t point)
{
    switch (point) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    default: break;
    }
    // A surrogate arrives here only when it has no partner, and UTF-8 has no valid form for it, so
    // it is written as a unit escape.
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F) || (point >= 0xD800 && point <= 0xDFFF))
        appendUnitEscape(out, point);
    else
        appendCodePoint(out, point);
}

// Takes a unit of at most FFFF. Zero fails the first test and falls into the two-byte branch,
// which gives C0 80.
void appendModifiedUnit(std::vector<std::uint8_t>& out, std::uint32_t unit)
{
    if (unit >= 0x01 && unit < 0x80) {
        out.push_back(static_cast<std::uint8_t>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | unit >> 6));
        out.push_back(static_cast<std::uint8_t>(0x80 | (unit & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xE0 | unit >> 12));
        out.push_back(static_cast<std::uint8_t>(0x80 | (unit >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (unit & 0x3F)));
    }
}

// The code point of the UTF-8 sequence at `at`, which the escaping wrote:
// its size, 0 when it is not valid UTF-8.
std::size_t codePointAt(std::string_view text, std::size_t at, std::uint32_t& point)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t first = byte(0);
    std::size_t size = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
    if (size == 0 || at + size > text.size())
        return 0;
    // The shift leaves just the payload bits of the lead byte: 1F for two bytes, 0F for three, 07
    // for four.
    point = size == 1 ? first : first & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
        point = point << 6 | (byte(i) & 0x3Fu);
    }
    return size;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::uint32_t> hexNumber(std::string_view digits)
{
    std::uint32_t value = 0;
    for (char c : digits) {
        const int digit = hexValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}
}  // namespace

bool isPlain(std::span<const std::uint8_t> bytes)
{
    // Every byte looked at, without a branch, so that the compiler takes
    // many at once: the pool's texts are most of a large class.
    unsigned bad = 0;
    // The cast wraps bytes below 0x20 round to large values, so one comparison tests both ends of
    // 20 to 7E: 1F becomes FF and 7F becomes 5F, both above 5E.
    for (const std::uint8_t b : bytes)
        bad |= static_cast<unsigned>(static_cast<std::uint8_t>(b - 0x20) > 0x5E) | (b == '"') | (b == '\\');
    return bad == 0;
}

void appendEscaped(std::string& out, std::span<const std::uint8_t> bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const Unit unit = unitAt(bytes, at);
        if (unit.size == 0) {
            // Only one byte is consumed, so decoding resumes at the very next byte and a valid
            // unit behind a bad one is still found.
            appendByteEscape(out, bytes[at++]);
            continue;
        }
        at += unit.size;
        // The units D83D and DE00, six bytes in the file, become the single character U+1F600.
        // When no low surrogate follows, `at` still stands at the next unit, which gets its own
        // turn in the loop.
        if (isHighSurrogate(unit.value) && at < bytes.size()) {
            const Unit low = unitAt(bytes, at);
            if (low.size != 0 && isLowSurrogate(low.value)) {
                appendCodePoint(out, 0x10000 + ((unit.value - 0xD800) << 10) + (low.value - 0xDC00));
                at += low.size;
                continue;
            }
        }
        appendCharacter(out, unit.value);
    }
}

std::string escaped(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size());
    appendEscaped(out, bytes);
    return out;
}

// Encoding the unit first makes it look as it would alone in a text; a surrogate therefore comes
// out as its escape.
std::string escapedUnit(std::uint16_t unit)
{
    std::vector<std::uint8_t> bytes;
    appendModifiedUnit(bytes, unit);
    return escaped(bytes);
}

std::optional<std::vector<std::uint8_t>> unescaped(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    if (appendUnescaped(out, text) != std::string_view::npos)
        return std::nullopt;
    return out;
}

namespace {
// The escape at `at` (its backslash) appended; the characters it takes, or
// 0 when it is none of the listing's.
std::size_t appendEscape(std::vector<std::uint8_t>& out, std::string_view text, std::size_t at)
{
    if (at + 1 >= text.size())
        return 0;
    const char kind = text[at + 1];
    switch (kind) {
    case 't': out.push_back('\t'); return 2;
    case 'n': out.push_back('\n'); return 2;
    case 'r': out.push_back('\r'); return 2;
    case '"': out.push_back('"'); return 2;
    case '\\': out.push_back('\\'); return 2;
    case 'u':
    case 'x': {
        const std::size_t digits = kind == 'u' ? 4 : 2;
        // The length is checked first because substr would quietly return fewer digits at the end
        // of the text.
        const std::optional<std::uint32_t> value =
            at + 2 + digits <= text.size() ? hexNumber(text.substr(at + 2, digits)) : std::nullopt;
        if (!value)
            return 0;
        if (kind == 'u')
            appendModifiedUnit(out, *value);
        else
            out.push_back(static_cast<std::uint8_t>(*value));
        return 2 + digits;
    }
    default: return 0;
    }
}
}  // namespace

// Returns npos when the whole text was taken, otherwise the position of the first piece that could
// not be read. What came before stays in `out`: ab\q returns 2 with ab appended.
std::size_t appendUnescaped(std::vector<std::uint8_t>& out, std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        // ASCII but NUL stands for itself: most texts are only that, taken
        // a run at a time.
        std::size_t run = at;
        while (run < text.size()) {
            const auto c = static_cast<unsigned char>(text[run]);
            // NUL leaves the run because it must be encoded as C0 80, which the code point path
            // below does.
            if (c == 0 || c >= 0x80 || c == '\\')
                break;
            ++run;
        }
        if (run > at) {
            out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                       text.begin() + static_cast<std::ptrdiff_t>(run));
            at = run;
            continue;
        }
        if (text[at] == '\\') {
            const std::size_t taken = appendEscape(out, text, at);
            if (taken == 0)
                return at;
            at += taken;
            continue;
        }
        std::uint32_t point = 0;
        const std::size_t size = codePointAt(text, at, point);
        if (size == 0)
            return at;
        at += size;
        if (point >= 0x10000) {
            // Undoes the joining in appendEscaped: U+1F600 less 10000 is F600, whose upper bits
            // give D83D and lower ten bits DE00.
            appendModifiedUnit(out, 0xD800 + ((point - 0x10000) >> 10));
            appendModifiedUnit(out, 0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            appendModifiedUnit(out, point);
        }
    }
    return std::string_view::npos;
}

}  // namespace utf8
