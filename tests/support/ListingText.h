#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Helpers over listing text, shared by the golden tests.

// How many times `word` stands in `text`.
inline std::size_t countOf(std::string_view text, std::string_view word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// An expected listing written as a raw string: the first newline is
// dropped, and a '|' that ends a line marks where its trailing blanks end.
inline std::string golden(std::string_view text)
{
    if (text.starts_with('\n'))
        text.remove_prefix(1);
    std::string out;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('|'))
            line.remove_suffix(1);
        out += line;
        if (end == std::string_view::npos)
            break;
        out += '\n';
        text.remove_prefix(end + 1);
    }
    return out;
}

// The instruction lines of the first Code attribute in a listing: the lines
// between its code_length line and its excep_length line, without the
// braced style's brace pair around them.
inline std::string instructionLines(const std::string& listing, bool braced)
{
    std::size_t length = listing.find("code_length");
    if (length == std::string::npos)
        return "(no code_length line)";
    std::size_t first = listing.find('\n', length);
    std::size_t table = listing.find("excep_length", first);
    if (first == std::string::npos || table == std::string::npos)
        return "(no excep_length line after code_length)";
    ++first;
    std::size_t end = listing.rfind('\n', table) + 1;
    std::string lines = listing.substr(first, end - first);
    if (braced) {
        const std::string open = std::string(16, ' ') + "{\n", close = std::string(16, ' ') + "}\n";
        if (!lines.starts_with(open) || !lines.ends_with(close))
            return "(no brace lines) " + lines;
        lines = lines.substr(open.size(), lines.size() - open.size() - close.size());
    }
    return lines;
}
