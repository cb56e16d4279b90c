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

std::int64_t LineCursor::longNumberAt(std::string_view token, std::size_t column) const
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

}  // namespace assemble

namespace assemble {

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
