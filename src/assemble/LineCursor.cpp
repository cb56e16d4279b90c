#include "assemble/LineCursor.h"

namespace assemble {

bool appendHexBytes(std::string_view digits, std::vector<std::uint8_t>& code)
{
    if (digits.empty() || digits.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if ((hexValue(digits[i]) | hexValue(digits[i + 1])) < 0)
            return false;
    }
    for (std::size_t i = 0; i < digits.size(); i += 2)
        code.push_back(static_cast<std::uint8_t>(hexValue(digits[i]) << 4 | hexValue(digits[i + 1])));
    return true;
}

std::int64_t LineCursor::numberAt(std::string_view token, std::size_t column) const
{
    std::int64_t value = 0;
    if (!parseNumber(token, value))
        faultAtColumn(column, "expected a number");
    return value;
}

void LineCursor::doesNotFit(std::string_view token, std::size_t column, char sign, std::uint32_t bytes,
                            std::string_view of) const
{
    // A long token is cut short: the column tells where it is.
    constexpr std::size_t shownDigits = 24;
    std::string shown(token.substr(0, shownDigits));
    if (token.size() > shownDigits)
        shown += "...";
    faultAtColumn(column, "a value that does not fit its " + std::string(of) + " (" + shown + " in " +
                              (sign == 'u' ? "a u" : "an s") + std::to_string(bytes) + ")");
}

std::uint32_t LineCursor::unsignedValue(std::string_view token, std::size_t column, std::uint32_t bytes,
                                        std::string_view of) const
{
    const std::int64_t value = numberAt(token, column);
    if (value < 0 || static_cast<std::uint64_t>(value) >> (8 * bytes) != 0)
        doesNotFit(token, column, 'u', bytes, of);
    return static_cast<std::uint32_t>(value);
}

std::int32_t LineCursor::signedValue(std::string_view token, std::size_t column, std::uint32_t bytes,
                                     std::string_view of) const
{
    const std::int64_t value = numberAt(token, column);
    const std::int64_t limit = std::int64_t{1} << (8 * bytes - 1);
    if (value < -limit || value >= limit)
        doesNotFit(token, column, 's', bytes, of);
    return static_cast<std::int32_t>(value);
}

}  // namespace assemble

namespace assemble {

namespace {
// The characters that end a value.
constexpr std::array<bool, 256> valueEnds = [] {
    std::array<bool, 256> ends{};
    for (const char c : {' ', '\t', '\r', ',', ']', '}'})
        ends[static_cast<std::uint8_t>(c)] = true;
    return ends;
}();
}  // namespace

std::string_view LineCursor::valueToken()
{
    skipBlanks();
    const std::size_t first = at_;
    while (at_ < text_.size() && !valueEnds[static_cast<std::uint8_t>(text_[at_])])
        ++at_;
    return text_.substr(first, at_ - first);
}

std::uint32_t LineCursor::fieldValue(std::uint32_t bytes, bool isSigned)
{
    skipBlanks();
    const std::size_t column = at_;
    const std::string_view value = valueToken();
    if (isSigned)
        return static_cast<std::uint32_t>(signedValue(value, column, bytes, "field")) &
               static_cast<std::uint32_t>((std::uint64_t{1} << (8 * bytes)) - 1);
    return unsignedValue(value, column, bytes, "field");
}

void LineCursor::hexPairs(std::vector<std::uint8_t>& into)
{
    // Room for the most bytes the rest of the line can hold, given back
    // once the bytes are known.
    const std::size_t start = into.size();
    into.resize(start + (text_.size() - at_) / 2);
    std::uint8_t* out = into.data() + start;
    while (at_ < text_.size()) {
        if (isBlank(text_[at_])) {
            ++at_;
            continue;
        }
        const int high = hexValue(text_[at_]);
        const int low = at_ + 1 < text_.size() ? hexValue(text_[at_ + 1]) : -1;
        if (high < 0 || low < 0) {
            into.resize(start);
            fault("expected a byte in hex, two digits");
        }
        *out++ = static_cast<std::uint8_t>(high << 4 | low);
        at_ += 2;
    }
    into.resize(static_cast<std::size_t>(out - into.data()));
}

}  // namespace assemble
