// The worked examples of README.md and of tumbex-asm's man page are shell
// sessions: each block marked "session: NAME" holds commands ("$ " and the
// command) and, after each, what it prints (standard output and standard
// error together). Each session runs in a fresh folder that holds a copy of
// the bundled samples, with the programs just built first on the PATH; the
// documents thus never show a session the programs no longer give.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/DocumentText.h"
#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

// Checks documented shell sessions against what the programs print. A document is first parsed
// whole into sessions, each an ordered list of commands with their expected lines; then each
// session's commands run in turn in one folder, and the lines captured are compared with those
// written. The tests at the end differ only in the document and in the markers that delimit its
// blocks.
struct Step {
    std::string command;
    std::vector<std::string> output;
};

struct Session {
    std::string name;
    int lineNumber = 0;
    std::vector<Step> steps;
};

// Lines inside a block that come before its first command are dropped, since there is no step to
// attach them to.
std::vector<Session> sessionsIn(const std::string& path, std::string_view marker, std::string_view open,
                                std::string_view close, bool troff)
{
    const std::vector<std::string> lines = document::splitLines(document::readText(path));
    std::vector<Session> sessions;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with(marker))
            continue;
        Session session;
        // Counted from 1, so that a failure message points at the marker as an editor numbers it.
        session.lineNumber = static_cast<int>(i + 1);
        std::istringstream(lines[i].substr(marker.size())) >> session.name;
        EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1].starts_with(open)) << path << ":" << i + 1;
        // Shares the outer loop's index: it skips the marker and the opening line and stops on the
        // closing one, which the outer increment then passes.
        for (i += 2; i < lines.size() && !lines[i].starts_with(close); ++i) {
            // Markup is undone before the prompt is looked for, so commands and output are both
            // compared as plain text.
            const std::string line = troff ? document::untroff(lines[i]) : lines[i];
            if (line.starts_with("$ "))
                session.steps.push_back({line.substr(2), {}});
            else if (!session.steps.empty())
                session.steps.back().output.push_back(line);
        }
        sessions.push_back(session);
    }
    return sessions;
}

// Single quotes keep the shell from expanding anything; a quote inside closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<std::string> run(const fs::path& folder, const std::string& command)
{
    const std::string programs = fs::path(TUMBEX_LIST_BINARY).parent_path().string();
    // The command is quoted as one word for the outer shell, so its pipes, variables and
    // redirections are left to bash.
    const std::string line = "cd " + quoted(folder.string()) + " && PATH=" + quoted(programs) + ":\"$PATH\" bash -c " +
                             quoted(command) + " 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(line.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            output.append(chunk, got);
        pclose(pipe);
    }
    return document::splitLines(output);
}

bool javaRuns()
{
    return std::system("java -version >/dev/null 2>&1") == 0;
}

void expectSessionsRun(const std::string& document, std::string_view marker, std::string_view open,
                       std::string_view close, bool troff)
{
    const std::string path = std::string(TUMBEX_SOURCE_DIR) + "/" + document;
    const std::vector<Session> sessions = sessionsIn(path, marker, open, close, troff);
    // Without this, a marker that matches nothing would let the test pass having run nothing.
    ASSERT_FALSE(sessions.empty()) << "no session in " << document;
    if (!javaRuns())
        GTEST_SKIP() << "no java on the PATH: the sessions of " << document << " run it";
    for (const Session& session : sessions) {
        // The process id keeps test processes running at once apart; sessions of one process reuse
        // the name, hence the removal before each.
        const fs::path folder = fs::temp_directory_path() / ("tumbex-session-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(std::string(TUMBEX_SOURCE_DIR) + "/samples"))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), folder / entry.path().filename());
        // Files made by one step are there for the next, but each step has its own shell, so a cd
        // or a variable does not carry over.
        for (const Step& step : session.steps)
            EXPECT_EQ(run(folder, step.command), step.output)
                << document << ":" << session.lineNumber << ": session '" << session.name << "', $ " << step.command;
        fs::remove_all(folder);
    }
}

}  // namespace

TEST(DocumentSessions, ReadmeSessionsGiveWhatTheyShow)
{
    expectSessionsRun("README.md", "<!-- session:", "```", "```", false);
}

TEST(DocumentSessions, AsmManPageSessionsGiveWhatTheyShow)
{
    // The marker is a troff comment, so it does not show in the rendered page.
    expectSessionsRun("man/tumbex-asm.1", ".\\\" session:", ".EX", ".EE", true);
}

TEST(DocumentSessions, ListManPageSessionsGiveWhatTheyShow)
{
    expectSessionsRun("man/tumbex-list.1", ".\\\" session:", ".EX", ".EE", true);
}
