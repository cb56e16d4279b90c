#include "assemble/ListingLines.h"

namespace assemble {

bool holdsNoValue(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    if (text.substr(at).starts_with("//"))
        return true;
    for (; at < text.size(); ++at)
        if (!isBlank(text[at]) && text[at] != '{' && text[at] != '}' && text[at] != ',')
            return false;
    return true;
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
