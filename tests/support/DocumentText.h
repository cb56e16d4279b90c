#pragma once

// The text of the project's documents as the tests that hold them to the
// programs read it: lines without trailing blanks (instruction lines are
// padded even without operands, and documents keep no trailing blanks),
// and the man pages' escapes undone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"

namespace document {

inline std::string trimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(trimRight(line));
    return lines;
}

inline std::string readText(const std::string& path)
{
    std::vector<std::uint8_t> bytes = readFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The man page writes a literal '-' as "\-", a backslash as "\e" and guards
// some lines with "\&".
inline std::string untroff(const std::string& line)
{
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            char escape = line[++i];
            if (escape == '-')
                text += '-';
            else if (escape == 'e')
                text += '\\';
            else
                EXPECT_EQ(escape, '&') << "unexpected troff escape in " << line;
            continue;
        }
        text += line[i];
    }
    return text;
}

}  // namespace document
