// Inputs chosen as javap users choose them: entries of archives named with
// "!/" at any depth, archives inside archives, globs over the paths below an
// input, the entries of a multi-release jar that one release loads, and
// classes given by name and found on a class path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/ClassPath.h"
#include "support/SourcesFixture.h"

namespace {
namespace fs = std::filesystem;

// Each test builds small archives and folders below the fixture's root, reads them through the
// code under test and compares the classes and messages with exact lists. A class is told as its
// name, a space and its size in bytes, so contents such as "a", "bb" and "ccc" show by their
// length which entry was read. Most readings pass through agreed(), which holds three functions to
// the same answer before a test looks at the result. The expected lists are in order: an inner
// archive's classes stand where its entry stands in the outer one.
class ChosenInputs : public Sources {
protected:
    // The bytes of an archive of the entries, for an archive inside another.
    std::string archiveBytes(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // One scratch name serves any depth: an inner call is an argument of the outer one, so it
        // has read and removed its file before the outer call writes. Removing it also keeps it
        // out of tests that read the whole root.
        archive("scratch.zip", entries);
        const std::string bytes = read("scratch.zip");
        fs::remove(path("scratch.zip"));
        return bytes;
    }
    // app.jar holds A.class and lib/inner.jar, which holds p/B.class and
    // deep.jar, which holds C.class.
    std::string nested()
    {
        // Built from the inside out, because an archive's bytes must be complete before they can
        // be an entry of the next.
        const std::string deep = archiveBytes({{"C.class", "ccc"}});
        const std::string inner = archiveBytes({{"p/B.class", "bb"}, {"deep.jar", deep}});
        return archive("app.jar", {{"A.class", "a"}, {"lib/inner.jar", inner}, {"notes.txt", "-"}});
    }
    // Both readings of an input, this process's and a worker's, must agree,
    // and the count of the progress line with them: the classes and the
    // entries refused.
    Seen agreed(const std::string& input, const ClassChoice& choice = {})
    {
        // Differences are reported with EXPECT, not ASSERT, so the caller still gets a result and
        // makes its own checks. The one returned is this process's reading.
        const Seen here = sourcesOf(input, choice);
        const Seen named = namedSourcesOf(input, choice);
        EXPECT_EQ(here.classes, named.classes) << input;
        EXPECT_EQ(here.messages, named.messages) << input;
        std::size_t refused = 0;
        // Only a fault about something below an archive counts as a refused entry. A fault of the
        // whole input has no "!/" in it, and a note does not end in "(fault)". For broken.jar
        // below, one class and one fault at bad.jar make a count of 2.
        for (const std::string& each : here.messages)
            refused += each.find("!/") != std::string::npos && each.ends_with("(fault)") ? 1 : 0;
        EXPECT_EQ(countClasses(input, choice), here.classes.size() + refused) << input;
        return here;
    }
};

TEST_F(ChosenInputs, ArchivesInsideArchivesAndEntryPaths)
{
    const std::string jar = nested();
    const std::string inner = jar + "!/lib/inner.jar";
    struct Case {
        std::string input;
        std::vector<std::string> classes;
    };
    // The last two inputs differ only in a closing "!/" and must give the same names, without a
    // doubled separator. The whole jar passes over notes.txt without a message.
    const std::vector<Case> cases{
        {jar, {jar + "!/A.class 1", inner + "!/p/B.class 2", inner + "!/deep.jar!/C.class 3"}},
        {jar + "!/A.class", {jar + "!/A.class 1"}},
        {inner + "!/p/B.class", {inner + "!/p/B.class 2"}},
        {inner + "!/deep.jar!/C.class", {inner + "!/deep.jar!/C.class 3"}},
        {inner, {inner + "!/p/B.class 2", inner + "!/deep.jar!/C.class 3"}},
        {inner + "!/", {inner + "!/p/B.class 2", inner + "!/deep.jar!/C.class 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Seen seen = agreed(c.input);
        EXPECT_EQ(seen.classes, c.classes);
        EXPECT_TRUE(seen.messages.empty());
        // An archive counts as holding many classes however deep it lies; a path that ends at a
        // class does not.
        EXPECT_EQ(holdsManyClasses(c.input), !c.input.ends_with(".class"));
    }
}

TEST_F(ChosenInputs, EntryPathsThatNameNothingAreToldOnce)
{
    const std::string jar = nested();
    // Each message starts with the input as given, then names the step that failed. For
    // lib/none.jar!/X.class that is the missing archive, not the class that would have been in it.
    // In the third case the entry exists but is of no use as an input.
    const std::vector<std::pair<std::string, std::string>> cases{
        {jar + "!/Missing.class", jar + "!/Missing.class: no entry Missing.class in " + jar + " (fault)"},
        {jar + "!/lib/none.jar!/X.class",
         jar + "!/lib/none.jar!/X.class: no entry lib/none.jar in " + jar + " (fault)"},
        {jar + "!/notes.txt", jar + "!/notes.txt: " + jar + "!/notes.txt is neither a class nor an archive (fault)"},
        {path("none.jar") + "!/A.class", path("none.jar") + "!/A.class: cannot read " + path("none.jar") +
                                             " as an archive: No such file (fault)"},
    };
    for (const auto& [input, message] : cases) {
        SCOPED_TRACE(input);
        const Seen seen = agreed(input);
        EXPECT_TRUE(seen.classes.empty());
        EXPECT_EQ(seen.messages, std::vector<std::string>{message});
    }
}

TEST_F(ChosenInputs, ArchivesTooDeepOrDamagedInsideAnotherAreFaults)
{
    std::string bytes = archiveBytes({{"C.class", "ccc"}});
    // Eight rounds around the first archive make nine in all: deep.jar and a chain of eight
    // in.jar, the first inside 1 other, the seventh inside 7. The seventh is refused, so C.class
    // in the eighth is never reached.
    for (std::size_t level = 0; level < 8; ++level)
        bytes = archiveBytes({{"in.jar", bytes}});
    write("deep.jar", bytes);
    const Seen deep = agreed(path("deep.jar"));
    EXPECT_TRUE(deep.classes.empty());
    // This must be an ASSERT: front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(deep.messages.empty());
    EXPECT_TRUE(deep.messages.front().ends_with("in.jar: an archive inside 7 others; not read (fault)"))
        << deep.messages.front();

    // bad.jar holds no zip data, yet it is reported where notes.txt was passed over, so its name
    // is what makes it an archive here. The fault must not stop A.class after it from being read.
    const std::string broken = archive("broken.jar", {{"bad.jar", "not an archive"}, {"A.class", "a"}});
    const Seen seen = agreed(broken);
    EXPECT_EQ(seen.classes, std::vector<std::string>{broken + "!/A.class 1"});
    EXPECT_EQ(seen.messages,
              std::vector<std::string>{broken + "!/bad.jar: cannot read it as an archive: Not a zip archive (fault)"});
}

// An archive whose name would lead outside gives no place below an output
// folder to anything in it, however deep.
TEST_F(ChosenInputs, NoListingPathBelowAnArchiveOfAnUnsafeName)
{
    // The same bytes go in under both names below, so any difference in the places comes from the
    // name of the outer entry alone.
    const std::string inner = archiveBytes({{"x.jar", archiveBytes({{"a/B.class", "b"}})}, {"C.class", "c"}});
    const std::string jar = archive("app.jar", {{"../evil.jar", inner}, {"ok/in.jar", inner}});
    std::vector<std::string> places;
    forEachClass(
        jar, [&](const ClassSource& source) { places.push_back(source.name + " -> " + source.outputPath); },
        [](const std::string&, const std::string&, bool) {}, Contents::Named);
    // An empty place follows the arrow for all below ../evil.jar, even for a/B.class, whose own
    // path is harmless. Below ok/in.jar each "!/" becomes "/", and the place starts at the jar's
    // file name, not at its full path.
    EXPECT_EQ(places, (std::vector<std::string>{
                          jar + "!/../evil.jar!/x.jar!/a/B.class -> ", jar + "!/../evil.jar!/C.class -> ",
                          jar + "!/ok/in.jar!/x.jar!/a/B.class -> app.jar/ok/in.jar/x.jar/a/B.class",
                          jar + "!/ok/in.jar!/C.class -> app.jar/ok/in.jar/C.class"}));
}

TEST_F(ChosenInputs, GlobsMatchThePathBelowTheInput)
{
    const std::string jar = nested();
    const std::string inner = jar + "!/lib/inner.jar";
    put("tree/p/B.class", "bb");
    put("tree/q/C.class", "ccc");
    struct Case {
        std::string input;
        std::vector<std::string> include, exclude;
        std::vector<std::string> classes;
    };
    // A glob is matched against the class's whole path below the input, and "*" crosses both "/"
    // and "!/": "*C.class" takes lib/inner.jar!/deep.jar!/C.class although neither archive on the
    // way matches it. An empty include list takes everything, and an exclude wins over an include.
    // With inner as the input, "A.class" finds nothing, because that class lies beside inner.jar
    // and not below it.
    const std::vector<Case> cases{
        {jar, {"lib/*"}, {}, {inner + "!/p/B.class 2", inner + "!/deep.jar!/C.class 3"}},
        {jar, {"*.class"}, {"lib/inner.jar!/p/*"}, {jar + "!/A.class 1", inner + "!/deep.jar!/C.class 3"}},
        {jar, {"A.class", "*C.class"}, {}, {jar + "!/A.class 1", inner + "!/deep.jar!/C.class 3"}},
        {inner, {"p/*"}, {}, {inner + "!/p/B.class 2"}},
        {jar, {"nothing"}, {}, {}},
        {path("tree"), {}, {"q/*"}, {path("tree/p/B.class") + " 2"}},
        {path("tree"), {}, {"*"}, {}},
        {inner, {"A.class"}, {}, {}},
        // A class named by its own path is always taken.
        {jar + "!/A.class", {"nothing"}, {}, {jar + "!/A.class 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " " + (c.include.empty() ? "" : c.include.front()));
        const Seen seen = agreed(c.input, ClassChoice{c.include, c.exclude, std::nullopt});
        EXPECT_EQ(seen.classes, c.classes);
        // An input whose classes the globs all leave out says so.
        const std::vector<std::string> told{c.input + ": " + noneChosenNote};
        EXPECT_EQ(seen.messages, c.classes.empty() ? told : std::vector<std::string>{});
    }
}

TEST_F(ChosenInputs, ReleaseTakesTheEntriesThatItsRuntimeLoads)
{
    const std::vector<std::pair<std::string, std::string>> entries{
        {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMulti-Release: true\r\nCreated-By: test\r\n\r\n"},
        {"a/Hello.class", "h8"},
        {"a/Only.class", "o8"},
        {"META-INF/versions/11/a/Hello.class", "h11"},
        {"META-INF/versions/17/a/Hello.class", "h17"},
        {"META-INF/versions/21/a/New.class", "n21"},
        {"META-INF/versions/8/a/Only.class", "not a version"},
    };
    const std::string jar = archive("mr.jar", entries);
    std::vector<std::pair<std::string, std::string>> plainEntries = entries;
    // The manifest must stay the first entry, since front() is what gets replaced. The blank line
    // ends the main section, which leaves Multi-Release in the section of x.
    plainEntries.front().second = "Manifest-Version: 1.0\r\n\r\nName: x\r\nMulti-Release: true\r\n";
    const std::string plain = archive("plain.jar", plainEntries);
    struct Case {
        std::string input;
        std::optional<unsigned> release;
        std::vector<std::string> entries;
    };
    // For each class the highest version not above the release replaces the base entry: Hello
    // comes from 11 at release 11, and from 17 at both 17 and 21. New exists only from 21 on. The
    // entry under versions/8 is never loaded, as versions start at 9, so Only stays the base one.
    // What is taken keeps the archive's order; without a release every entry is given.
    const std::vector<Case> cases{
        {jar, std::nullopt, {"a/Hello.class", "a/Only.class", "META-INF/versions/11/a/Hello.class",
                             "META-INF/versions/17/a/Hello.class", "META-INF/versions/21/a/New.class",
                             "META-INF/versions/8/a/Only.class"}},
        {jar, 8, {"a/Hello.class", "a/Only.class"}},
        {jar, 11, {"a/Only.class", "META-INF/versions/11/a/Hello.class"}},
        {jar, 17, {"a/Only.class", "META-INF/versions/17/a/Hello.class"}},
        {jar, 21, {"a/Only.class", "META-INF/versions/17/a/Hello.class", "META-INF/versions/21/a/New.class"}},
        // Only the manifest's main section makes a jar multi-release.
        {plain, 21, {"a/Hello.class", "a/Only.class"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " " + std::to_string(c.release.value_or(0)));
        std::vector<std::string> names;
        // Cuts "<jar>!/a/Hello.class 2" down to "a/Hello.class": the 2 added to the input's length
        // skips "!/", and the search from the end finds the space before the size even if the path
        // has spaces.
        for (const std::string& each : agreed(c.input, ClassChoice{{}, {}, c.release}).classes)
            names.push_back(each.substr(c.input.size() + 2, each.rfind(' ') - c.input.size() - 2));
        EXPECT_EQ(names, c.entries);
    }
}

TEST_F(ChosenInputs, ClassNamesAreFoundInClassPathOrder)
{
    put("first/a/b/C.class", "first");
    put("first/a/b/C$D.class", "inner");
    const std::string later = archive("later.jar", {{"a/b/C.class", "later"}, {"x/Y.class", "y"}});
    const std::string modules = archive("m.jmod", {{"classes/java/lang/Z.class", "z"}});
    const std::string release = archive(
        "mr.jar", {{"META-INF/MANIFEST.MF", "Multi-Release: true\n"}, {"r/R.class", "8"},
                   {"META-INF/versions/17/r/R.class", "17"}});
    // One element may join several entries with ":", and the others hold one each; the flattened
    // order decides which a/b/C.class is found.
    const std::vector<std::string> classPath{path("first") + ":" + later, modules, release};
    struct Case {
        std::string name;
        std::optional<unsigned> release;
        std::optional<std::string> found;
    };
    // Dots and slashes both separate packages, while "$" stays part of the name. In the jmod the
    // class is found below classes/, which is not part of its name. Without a release r.R is the
    // base entry; release 21 picks the copy for 17.
    const std::vector<Case> cases{
        {"a.b.C", std::nullopt, path("first/a/b/C.class")},   // shadows the jar's
        {"a/b/C", std::nullopt, path("first/a/b/C.class")},
        {"a.b.C$D", std::nullopt, path("first/a/b/C$D.class")},
        {"x.Y", std::nullopt, later + "!/x/Y.class"},
        {"java.lang.Z", std::nullopt, modules + "!/classes/java/lang/Z.class"},
        {"r.R", std::nullopt, release + "!/r/R.class"},
        {"r.R", 21, release + "!/META-INF/versions/17/r/R.class"},
        {"a.b.Missing", std::nullopt, std::nullopt},
    };
    const std::vector<std::string> entries = classPathEntries(classPath);
    EXPECT_EQ(entries, (std::vector<std::string>{path("first"), later, modules, release}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(namesAClass(c.name));
        EXPECT_EQ(findClass(entries, c.name, c.release), c.found);
    }
    // The wildcard stands for the jars directly in the folder: m.jmod and the folder first are
    // left out.
    EXPECT_EQ(classPathEntries({root.string() + "/*"}), (std::vector<std::string>{later, release}));
    // The form decides, not whether a class exists: a.b.Missing above is a name though nothing is
    // found for it, while gone.jar and Missing.class are file names though no such files exist.
    // Empty parts, as in "a..b" and "a/", rule a name out.
    for (const std::string& notAName : {path("later.jar"), std::string("-"), std::string("Missing.class"),
                                        std::string("gone.jar"), std::string("a..b"), std::string("a/"),
                                        later + "!/x/Y.class"})
        EXPECT_FALSE(namesAClass(notAName)) << notAName;
}

}  // namespace
