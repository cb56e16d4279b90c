#include "commands/asm/ListedClasses.h"

namespace {
constexpr std::string_view headingStart = "==> ";
constexpr std::string_view headingEnd = " <==";

bool isHeading(std::string_view text)
{
    return text.size() >= headingStart.size() + headingEnd.size() && text.starts_with(headingStart) &&
           text.ends_with(headingEnd);
}
}  // namespace

std::vector<ListedClass> listedClasses(std::span<const assemble::TextLine> lines)
{
    std::vector<ListedClass> parts;
    std::size_t start = 0;
    std::string_view heading;
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && !isHeading(lines[i].text))
            continue;
        if (i > start || !heading.empty())
            parts.push_back({heading, lines.subspan(start, i - start)});
        if (i < lines.size()) {
            const std::string_view text = lines[i].text;
            heading = text.substr(headingStart.size(), text.size() - headingStart.size() - headingEnd.size());
            start = i + 1;
        }
    }
    return parts;
}
