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

void LineCursor::doesNotFit(std::string_view token, std::size_t column, char sign, std::uint32_t bytes) const
{
    // A long token is cut short: the column tells where it is.
    constexpr std::size_t shownDigits = 24;
    std::string shown(token.substr(0, shownDigits));
    if (token.size() > shownDigits)
        shown += "...";
    faultAtColumn(column, "a value that does not fit its operand (" + shown + " in " + (sign == 'u' ? "a u" : "an s") +
                              std::to_string(bytes) + ")");
}

std::uint32_t LineCursor::unsignedValue(std::string_view token, std::size_t column, std::uint32_t bytes) const
{
    const std::int64_t value = numberAt(token, column);
    if (value < 0 || static_cast<std::uint64_t>(value) >> (8 * bytes) != 0)
        doesNotFit(token, column, 'u', bytes);
    return static_cast<std::uint32_t>(value);
}

std::int32_t LineCursor::signedValue(std::string_view token, std::size_t column, std::uint32_t bytes) const
{
    const std::int64_t value = numberAt(token, column);
    const std::int64_t limit = std::int64_t{1} << (8 * bytes - 1);
    if (value < -limit || value >= limit)
        doesNotFit(token, column, 's', bytes);
    return static_cast<std::int32_t>(value);
}

}  // namespace assemble
