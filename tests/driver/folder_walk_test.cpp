// The folder walk that gives a folder's classes one at a time: the same
// classes, in the same order, as sorting every path found would give, and
// the same when the walk is told through forEachClass as it goes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/ClassSources.h"
#include "run/FolderWalk.h"

namespace fs = std::filesystem;

namespace {

class Walk : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tumbex-walk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void put(const std::string& name) const
    {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << "x";
    }
    std::vector<std::string> walked(const std::string& folder) const
    {
        FolderWalk walk(folder);
        std::vector<std::string> paths;
        for (FolderWalk::Found found; walk.next(found);)
            paths.push_back(found.path);
        EXPECT_TRUE(walk.unread().empty());
        return paths;
    }

    fs::path root;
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
    const auto told = [&](const std::string& input, bool asItGoes) {
        std::vector<std::string> seen;
        const SourceMessage message = [&](const std::string& name, const std::string& text, bool fault) {
            seen.push_back(name + ": " + text + (fault ? " (fault)" : ""));
        };
        forEachClass(
            input, [&](const ClassSource& source) { seen.push_back(source.name + " below as " + source.outputPath); },
            message, Contents::Named, asItGoes ? message : SourceMessage{});
        return seen;
    };
    const std::vector<std::string> whole = told(root.string(), false);
    EXPECT_EQ(whole.size(), 5u);
    EXPECT_EQ(told(root.string(), true), whole);
    EXPECT_EQ(told((root / "empty").string(), true), told((root / "empty").string(), false));
}
