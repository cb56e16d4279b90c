// The folder walk that gives a folder's classes one at a time: the same
// classes, in the same order, as sorting every path found would give, and
// the same when the walk is told through forEachClass as it goes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "run/ClassSources.h"
#include "run/FolderWalk.h"
#include "support/SourcesFixture.h"

namespace fs = std::filesystem;

namespace {

class Walk : public Sources {
protected:
    void put(const std::string& name) const { Sources::put(name, "x"); }
    std::vector<std::string> walked(const std::string& folder) const
    {
        FolderWalk walk(folder);
        std::vector<std::string> paths;
        for (FolderWalk::Found found; walk.next(found);)
            paths.push_back(found.path);
        EXPECT_TRUE(walk.unread().empty());
        return paths;
    }
};

}  // namespace

// Names that sort before and after a slash, and a folder's name that is the
// start of a file's, are where sorting folder by folder could go wrong.
TEST_F(Walk, GivesTheOrderOfAllPathsSorted)
{
    const std::vector<std::string> names = {
        "a.class",      "a/b.class",   "a/b/c.class",   "a-b/x.class", "a b.class", "a0.class",
        "ab/x.class",   "a/.class/y.class", "a/b.class.d/z.class", "A.class", "a/b-/q.class", "a/b!.class",
        "z/y/x/w/v.class", "z/y.class", "\xc3\xa9.class", "~/t.class"};
    for (const std::string& name : names)
        put(name);
    put("a/notes.txt");
    std::vector<std::string> expected;
    for (const std::string& name : names)
        expected.push_back((root / name).string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walked(root.string()), expected);
    // A folder named with a slash at its end gives the same paths.
    EXPECT_EQ(walked(root.string() + "/"), expected);
}

TEST_F(Walk, ToldAsItGoesGivesWhatForEachClassGivesWhole)
{
    for (const char* name : {"p/B.class", "p/q/A.class", "C.class", "p.class"})
        put(name);
    fs::create_directory(root / "empty");
    ASSERT_EQ(::mkfifo((root / "p/F.class").c_str(), 0600), 0);
    // `ahead`: none, some or all of the classes before the walk is over.
    const auto told = [&](const std::string& input, std::optional<std::size_t> ahead) {
        std::vector<std::string> seen;
        const SourceMessage message = [&](const std::string& name, const std::string& text, bool fault) {
            seen.push_back(name + ": " + text + (fault ? " (fault)" : ""));
        };
        const auto each = [&](const ClassSource& source) { seen.push_back(source.name + " below as " + source.outputPath); };
        if (ahead)
            forEachClass(input, each, message, Contents::Named, WalkAsItGoes{message, {}, *ahead, {}});
        else
            forEachClass(input, each, message, Contents::Named);
        return seen;
    };
    const std::vector<std::string> whole = told(root.string(), std::nullopt);
    EXPECT_EQ(whole.size(), 5u);
    for (std::size_t ahead : {0u, 2u, 100u})
        EXPECT_EQ(told(root.string(), ahead), whole) << ahead;
    EXPECT_EQ(told((root / "empty").string(), 1), told((root / "empty").string(), std::nullopt));
}

namespace {
// A chain of folders below `at` whose path grows past what the system takes
// (PATH_MAX), made a folder at a time from the one above it.
void makeTooDeep(const fs::path& at)
{
    fs::create_directories(at);
    int folder = ::open(at.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const std::string name(200, 'd');
    for (std::size_t length = at.string().size(); length <= PATH_MAX + 400; length += name.size() + 1) {
        ASSERT_EQ(::mkdirat(folder, name.c_str(), 0700), 0);
        const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        ASSERT_GE(next, 0);
        folder = next;
    }
    ::close(folder);
}

// The folders that cannot be read, in the order of a walk that takes the
// folders read last first, as each folder's listing gives them.
std::vector<std::string> unreadByALastFirstWalk(const std::string& root)
{
    std::vector<std::string> pending{root};
    std::vector<std::string> unread;
    while (!pending.empty()) {
        const std::string at = pending.back();
        pending.pop_back();
        DIR* folder = ::opendir(at.c_str());
        if (!folder) {
            unread.push_back(at);
            continue;
        }
        while (const dirent* entry = ::readdir(folder))
            if (entry->d_type == DT_DIR && std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                pending.push_back(at + "/" + entry->d_name);
        ::closedir(folder);
    }
    return unread;
}
}  // namespace

// Folders too deep to be opened are told, first and in the order that
// walk meets them, whether the walk is told whole or as it goes.
TEST_F(Walk, FoldersThatCannotBeReadAreToldFirst)
{
    for (const char* deep : {"m/x", "b", "m/y", "z/q", "m/a"})
        makeTooDeep(root / deep);
    put("m/A.class");
    put("C.class");
    std::vector<std::string> expected;
    // Each told by where its chain starts.
    const auto shortly = [&](std::string told) {
        const std::size_t chain = told.find("/ddd");
        const std::size_t end = told.find(':');
        if (chain != std::string::npos && end != std::string::npos)
            told.erase(chain, end - chain);
        return told.substr(root.string().size() + 1);
    };
    for (const std::string& folder : unreadByALastFirstWalk(root.string()))
        expected.push_back(shortly(folder + ": cannot read the folder: File name too long (fault)"));
    ASSERT_EQ(expected.size(), 5u);
    expected.push_back("C.class");
    expected.push_back("m/A.class");
    std::vector<std::string> seen;
    const SourceMessage message = [&](const std::string& name, const std::string& text, bool fault) {
        seen.push_back(shortly(name + ": " + text + (fault ? " (fault)" : "")));
    };
    const auto each = [&](const ClassSource& source) { seen.push_back(shortly(source.name)); };
    forEachClass(root.string(), each, message, Contents::Named);
    EXPECT_EQ(seen, expected);
    // Told as it goes, they are told once the walk is over, between the
    // classes given ahead and the rest.
    seen.clear();
    forEachClass(root.string(), each, message, Contents::Named,
                 WalkAsItGoes{message, [&] { seen.push_back("walked"); }, 1, {}});
    expected.insert(expected.end() - 1, "walked");
    std::rotate(expected.begin(), expected.end() - 3, expected.end() - 2);
    EXPECT_EQ(seen, expected);
}

// Past the classes given ahead, the rest wait for the walk's end, and the
// work already given is let go on at every 64th of them.
TEST_F(Walk, ClassesKeptBackGiveTheWorkGivenItsTurns)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 130; ++i) {
        const std::string name = "k/C" + std::to_string(1000 + i) + ".class";
        put(name);
        expected.push_back((root / name).string());
    }
    expected.insert(expected.begin() + 2, "walked");
    std::vector<std::string> seen;
    int turns = 0;
    const SourceMessage message = [&](const std::string& name, const std::string& text, bool) {
        seen.push_back(name + ": " + text);
    };
    forEachClass(
        root.string(), [&](const ClassSource& source) { seen.push_back(source.name); }, message, Contents::Named,
        WalkAsItGoes{message, [&] { seen.push_back("walked"); }, 2, [&] { ++turns; }});
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(turns, 2);
}
