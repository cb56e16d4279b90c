#include "assemble/ListingText.h"

#include <charconv>
#include <limits>

namespace assemble {

void faultAt(const TextLine& line, std::size_t column, std::string what)
{
    throw TextFault{line.number, static_cast<std::uint32_t>(column + 1), std::move(what)};
}

std::string placeOf(const TextFault& fault)
{
    std::string place = std::to_string(fault.line);
    if (fault.column != 0)
        place += ':' + std::to_string(fault.column);
    return place;
}

bool parseNumber(std::string_view token, std::int64_t& value)
{
    const bool negative = token.starts_with('-');
    if (negative)
        token.remove_prefix(1);
    int base = 10;
    if (token.starts_with("0x") || token.starts_with("0X")) {
        if (negative)
            return false;
        base = 16;
        token.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    if (token.empty())
        return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude, base);
    if (error != std::errc() || end != token.data() + token.size())
        return false;
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > largest + (negative ? 1 : 0))
        return false;
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

}  // namespace assemble
