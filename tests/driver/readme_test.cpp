// The listing excerpts in README.md and the man pages are pasted program
// output on the bundled samples. Each one is marked with its name and style,
// and optionally the sample and the reading (by default Sample.class, early),
// in the README as "<!-- listing: NAME STYLE [SAMPLE READING] -->" before a
// fenced block, in a man page as '.\" listing: NAME STYLE [SAMPLE READING]'
// before an .EX/.EE block. A block marked "check: PATH" instead is the whole
// output of tumbex-list --check on PATH. These tests fail when the programs
// and the documents part, so the documents never show output the programs
// no longer write.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "run/Phases.h"
#include "support/DocumentText.h"
#include "support/Files.h"

namespace {
using document::readText, document::splitLines, document::untroff;

struct Excerpt {
    std::string name;
    bool braced = true;
    std::string sample = "Sample.class";
    Reading reading = Reading::Early;
    std::vector<std::string> lines;
    int lineNumber = 0;
};

// Reads "MARKER NAME STYLE" and the block that follows it, from `open` to `close`.
std::vector<Excerpt> findExcerpts(const std::vector<std::string>& lines, std::string_view marker,
                                  std::string_view open, std::string_view close)
{
    std::vector<Excerpt> excerpts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with(marker))
            continue;
        Excerpt excerpt;
        excerpt.lineNumber = static_cast<int>(i + 1);
        std::istringstream words(lines[i].substr(marker.size()));
        std::string style;
        std::string sample;
        std::string reading;
        words >> excerpt.name >> style >> sample >> reading;
        EXPECT_TRUE(style == "braced" || style == "flat") << "line " << excerpt.lineNumber << ": " << lines[i];
        excerpt.braced = style == "braced";
        if (!sample.empty() && sample != "-->") {
            excerpt.sample = sample;
            EXPECT_TRUE(reading == "early" || reading == "current") << "line " << excerpt.lineNumber << ": " << lines[i];
            excerpt.reading = reading == "current" ? Reading::Current : Reading::Early;
        }
        std::size_t j = i + 1;
        EXPECT_TRUE(j < lines.size() && lines[j].starts_with(open))
            << "line " << excerpt.lineNumber << ": no " << open << " after the marker";
        for (++j; j < lines.size() && !lines[j].starts_with(close); ++j)
            excerpt.lines.push_back(lines[j]);
        EXPECT_LT(j, lines.size()) << "line " << excerpt.lineNumber << ": block not closed";
        excerpts.push_back(excerpt);
        i = j;
    }
    return excerpts;
}

std::vector<std::string> sampleListing(const Excerpt& excerpt)
{
    std::vector<std::uint8_t> input = readFileBytes(samplePath(excerpt.sample));
    MemoryRun run = runInMemory(input, excerpt.braced, excerpt.reading);
    EXPECT_EQ(run.status, 0) << excerpt.sample;
    EXPECT_EQ(run.console, "") << excerpt.sample;
    return splitLines(run.listing);
}

std::size_t matchingLines(const std::vector<std::string>& listing, std::size_t at, const std::vector<std::string>& excerpt)
{
    std::size_t count = 0;
    for (std::size_t k = 0; k < excerpt.size() && at + k < listing.size(); ++k)
        count += listing[at + k] == excerpt[k];
    return count;
}

// Where the listing comes closest to the excerpt, the lines that differ.
std::string describeDrift(const std::vector<std::string>& listing, const std::vector<std::string>& excerpt)
{
    std::size_t best = 0;
    std::size_t bestCount = 0;
    for (std::size_t at = 0; at < listing.size(); ++at) {
        std::size_t count = matchingLines(listing, at, excerpt);
        if (count > bestCount) {
            best = at;
            bestCount = count;
        }
    }
    std::ostringstream text;
    text << "closest at listing line " << best + 1 << ", differing lines:\n";
    for (std::size_t k = 0; k < excerpt.size(); ++k) {
        std::string actual = best + k < listing.size() ? listing[best + k] : "(end of listing)";
        if (actual != excerpt[k])
            text << "  document: " << excerpt[k] << "\n  program:  " << actual << "\n";
    }
    return text.str();
}

// Every excerpt is a run of whole, consecutive listing lines, and every name
// is shown in both styles.
void expectExcerptsMatch(const std::vector<Excerpt>& excerpts, const std::string& document)
{
    std::map<std::tuple<std::string, bool, Reading>, std::vector<std::string>> listings;
    std::map<std::string, std::set<bool>> styles;
    for (const Excerpt& excerpt : excerpts) {
        styles[excerpt.name].insert(excerpt.braced);
        const auto key = std::make_tuple(excerpt.sample, excerpt.braced, excerpt.reading);
        if (!listings.contains(key))
            listings[key] = sampleListing(excerpt);
        const std::vector<std::string>& listing = listings[key];
        ASSERT_FALSE(excerpt.lines.empty()) << document << ":" << excerpt.lineNumber;
        bool found = false;
        for (std::size_t at = 0; at < listing.size() && !found; ++at)
            found = matchingLines(listing, at, excerpt.lines) == excerpt.lines.size();
        if (!found)
            ADD_FAILURE() << document << ":" << excerpt.lineNumber << ": excerpt '" << excerpt.name << "' ("
                          << (excerpt.braced ? "braced" : "flat")
                          << ") is no longer the program's output on samples/" << excerpt.sample
                          << "; update it.\n"
                          << describeDrift(listing, excerpt.lines);
    }
    for (const auto& [name, shownStyles] : styles)
        EXPECT_EQ(shownStyles.size(), 2u) << document << ": excerpt '" << name << "' is not shown in both styles";
}

}

TEST(DocumentExcerpts, ReadmeShowsTheRealListingInBothStyles)
{
    const std::string document = std::string(TUMBEX_SOURCE_DIR) + "/README.md";
    std::vector<Excerpt> excerpts = findExcerpts(splitLines(readText(document)), "<!-- listing:", "```", "```");
    ASSERT_GE(excerpts.size(), 2u) << "no marked listing excerpts in " << document;
    expectExcerptsMatch(excerpts, "README.md");
}

TEST(DocumentExcerpts, ManPageShowsTheRealListingInBothStyles)
{
    const std::string document = std::string(TUMBEX_SOURCE_DIR) + "/man/Tumbex.1";
    std::vector<Excerpt> excerpts = findExcerpts(splitLines(readText(document)), ".\\\" listing:", ".EX", ".EE");
    for (Excerpt& excerpt : excerpts)
        for (std::string& line : excerpt.lines)
            line = untroff(line);
    ASSERT_GE(excerpts.size(), 2u) << "no marked listing excerpts in " << document;
    expectExcerptsMatch(excerpts, "man/Tumbex.1");
}
TEST(DocumentExcerpts, ListManPageShowsTheRealListingInBothStyles)
{
    const std::string document = std::string(TUMBEX_SOURCE_DIR) + "/man/tumbex-list.1";
    std::vector<Excerpt> excerpts = findExcerpts(splitLines(readText(document)), ".\\\" listing:", ".EX", ".EE");
    for (Excerpt& excerpt : excerpts)
        for (std::string& line : excerpt.lines)
            line = untroff(line);
    ASSERT_GE(excerpts.size(), 2u) << "no marked listing excerpts in " << document;
    expectExcerptsMatch(excerpts, "man/tumbex-list.1");
}

namespace {

// The lines tumbex-list --check prints for `path` (below the source tree).
std::vector<std::string> checkOutput(const std::string& path, const std::string& options)
{
    const std::string command = "cd '" + std::string(TUMBEX_SOURCE_DIR) + "' && '" + TUMBEX_LIST_BINARY + "' --check" +
                                options + " '" + path + "' 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            output.append(chunk, got);
        pclose(pipe);
    }
    return splitLines(output);
}

// Each "check" excerpt is the whole output of tumbex-list --check on the
// file its marker names, with the options that follow the file, if any
// ("check: samples/Samples.jar --format jsonl").
void expectChecksMatch(const std::vector<std::string>& lines, std::string_view marker, std::string_view open,
                       std::string_view close, bool troff, const std::string& document)
{
    int found = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with(marker))
            continue;
        std::istringstream words(lines[i].substr(marker.size()));
        std::string path;
        words >> path;
        std::string options;
        for (std::string option; words >> option && option != "-->";)
            options += " " + option;
        std::size_t j = i + 1;
        ASSERT_TRUE(j < lines.size() && lines[j].starts_with(open)) << document << ":" << i + 1;
        std::vector<std::string> excerpt;
        for (++j; j < lines.size() && !lines[j].starts_with(close); ++j)
            excerpt.push_back(troff ? untroff(lines[j]) : lines[j]);
        EXPECT_EQ(excerpt, checkOutput(path, options)) << document << ":" << i + 1 << ": the check of " << path
                                              << " no longer prints this; update it";
        ++found;
        i = j;
    }
    EXPECT_GE(found, 1) << "no check excerpt in " << document;
}

}  // namespace

TEST(DocumentExcerpts, ChecksShowTheRealSummary)
{
    const std::string readme = std::string(TUMBEX_SOURCE_DIR) + "/README.md";
    expectChecksMatch(splitLines(readText(readme)), "<!-- check:", "```", "```", false, "README.md");
    const std::string page = std::string(TUMBEX_SOURCE_DIR) + "/man/tumbex-list.1";
    expectChecksMatch(splitLines(readText(page)), ".\\\" check:", ".EX", ".EE", true, "man/tumbex-list.1");
}
