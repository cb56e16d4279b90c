// Java runtime images (a JDK's lib/modules) as inputs: the reader over an
// image built by the test, damaged ones, and tumbex-list over image files,
// entry paths into them, jrt: names and class names found in the system
// image before the class path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/RuntimeImage.h"
#include "support/ClassBuilder.h"
#include "support/InputFixtures.h"
#include "support/Files.h"
#include "support/ImageBuilder.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Three classes in two modules, a resource that is no class, and the
// folder entry of a module as images hold them.
ImageBuilder smallImage()
{
    // B is added before A, so a walk in path order can be told from the order of adding. The
    // damage cases below also count on five entries in all and on a/A being the last class added.
    ImageBuilder image;
    image.addClass("java.base", "a", "B", namedClass("a/B"));
    image.addClass("other.mod", "b/c", "D", namedClass("b/c/D"));
    image.add({"java.base", "a", "notes", "properties", "x=1"});
    image.addClass("java.base", "a", "A", namedClass("a/A"));
    image.add({"modules", "java.base", "a", "", ""});
    return image;
}

class RuntimeImages : public ProgramRun {
protected:
    Result list(const std::vector<std::string>& args) { return runProgram(TUMBEX_LIST_BINARY, args, {}); }

    // Makes the missing folders, replaces a file of the same name and returns the full path. The
    // stream is a temporary, closed at the end of its statement, so the bytes are on file before a
    // run opens it.
    std::string write(const std::string& name, const std::string& bytes)
    {
        fs::create_directories((cwd / name).parent_path());
        std::ofstream(cwd / name, std::ios::binary) << bytes;
        return (cwd / name).string();
    }
};

// Walks the image and looks each class up again by its path, so that the walk and the hash lookup
// must agree on the index, then reads its bytes by that index.
TEST_F(RuntimeImages, TheReaderFindsEveryClassByPathAndByItsHashTable)
{
    const std::string path = write("modules", smallImage().bytes());
    std::string reason;
    const auto image = RuntimeImage::open(path, reason);
    ASSERT_NE(image, nullptr) << reason;
    std::vector<std::string> classes;
    ASSERT_TRUE(image->forEachClass([&](std::uint32_t index, const std::string& below) {
        classes.push_back(below);
        EXPECT_EQ(image->find(below), index) << below;
        std::vector<std::uint8_t> bytes;
        // A failed ASSERT here returns from the callback, not from the test.
        ASSERT_TRUE(image->read(index, bytes, reason, 1 << 20)) << reason;
        const std::size_t module = below.find('/');
        // The 7 takes off the slash after the module and ".class": for "java.base/a/A.class", 19
        // characters with the slash at 9, it leaves 19 - 9 - 7 = 3 characters from 10 on, "a/A".
        EXPECT_EQ(bytesAsString(bytes), namedClass(below.substr(module + 1, below.size() - module - 7)));
    }, reason)) << reason;
    EXPECT_EQ(classes,
              (std::vector<std::string>{"java.base/a/A.class", "java.base/a/B.class", "other.mod/b/c/D.class"}));
    // The image holds a/notes with another extension, so the extension has to count in the
    // comparison.
    EXPECT_EQ(image->find("java.base/a/notes.class"), std::nullopt);
    EXPECT_EQ(image->find("java.base/a/C.class"), std::nullopt);
    const std::vector<std::string> modules = image->modules();
    // Each module comes once, in name order, however many entries it has, and the folder entry
    // adds no module called "modules".
    EXPECT_EQ(modules, (std::vector<std::string>{"java.base", "other.mod"}));
    std::string below;
    ASSERT_TRUE(image->findInAnyModule("b/c/D.class", modules, below).has_value());
    EXPECT_EQ(below, "other.mod/b/c/D.class");
    // The package has to match in full: "c/D.class" is only the tail of b/c/D.class.
    EXPECT_FALSE(image->findInAnyModule("c/D.class", modules, below).has_value());
    // A class in two modules is found in the first by name, whatever the
    // order of their locations.
    for (const bool firstLast : {false, true}) {
        // The small image already has a/A in java.base, so the class is now in three modules.
        // a.mod comes first by name whether it was added before or after z.mod.
        ImageBuilder split = smallImage();
        split.addClass(firstLast ? "a.mod" : "z.mod", "a", "A", namedClass("a/A"));
        split.addClass(firstLast ? "z.mod" : "a.mod", "a", "A", namedClass("a/A"));
        const auto both = RuntimeImage::open(write("split", split.bytes()), reason);
        ASSERT_NE(both, nullptr) << reason;
        ASSERT_TRUE(both->findInAnyModule("a/A.class", both->modules(), below).has_value());
        EXPECT_EQ(below, "a.mod/a/A.class");
    }

    // A FIFO with no writer is no image, and opening it does not wait for one.
    const std::string fifo = (cwd / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(isRuntimeImage(fifo));
    EXPECT_EQ(RuntimeImage::open(fifo, reason), nullptr);
    EXPECT_EQ(reason, "not a regular file");
}

// Each damage is told as it is, on every number of workers, before any byte
// that it would misplace is read.
TEST_F(RuntimeImages, DamagedImagesAreTold)
{
    const std::string good = smallImage().bytes();
    // Returns a copy of the good image with the bytes at `at` overwritten. The length stays the
    // same, so everything behind the patch keeps its offset.
    const auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::string image = good;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            image[at + i] = static_cast<char>(bytes[i]);
        return image;
    };
    // The attributes of the locations follow the 28-byte header and two tables of five 4-byte
    // numbers, one for each entry of smallImage(). Another entry there moves this offset and the
    // one of the location table, 28 + 4 * 5.
    const std::size_t locations = 28 + 8 * 5;
    // Numbers are little-endian, so 0x0FFFFFFF at offset 16 asks for 268435455 index entries of
    // eight bytes, about 2147483 thousand bytes. An attribute byte keeps its kind above the low
    // three bits: 0x48 is 9 * 8, kind 9. The byte after it is the value, here string offset 127.
    // Renaming the string B to A gives a/A twice; the search string needs its length, 3, because
    // it holds NULs. Cutting three bytes off the end reaches into the bytes of a/A.
    const std::vector<std::pair<std::string, std::string>> cases{
        {good.substr(0, 20),
         "modules: cannot read it as a runtime image: shorter than its header"},
        {patched(6, {2}), "modules: cannot read it as a runtime image: its version is 2.0, where 1.0 was expected"},
        {patched(16, {0xFF, 0xFF, 0xFF, 0x0F}), "modules: cannot read it as a runtime image: its index (2147483"},
        {patched(28 + 4 * 5, {0xFF, 0xFF}), "damaged runtime image: location 0 lies outside its locations"},
        {patched(locations, {0x48}), "has an attribute of kind 9, where 1 to 7 was expected"},
        {patched(locations + 1, {0x7F}), "damaged runtime image: a name at string offset 127 runs past its strings"},
        {patched(good.find(std::string("\0B\0", 3)) + 1, {'A'}),
         "modules!/java.base/a/A.class: a second entry of this name; not read (the first is kept)"},
        {good.substr(0, good.size() - 3),
         "modules!/java.base/a/A.class: damaged runtime image: its bytes at offset "},
    };
    for (const auto& [image, told] : cases) {
        SCOPED_TRACE(told);
        write("modules", image);
        for (const char* jobs : {"1", "2"}) {
            const Result r = list({"--check", "-j", jobs, "modules"});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(told), std::string::npos) << r.err;
            // One message and no more: a damage must not be told again by a second worker or lead
            // to further errors.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    // The last field, 1, marks the entry as compressed. The class is still found by its name, and
    // the refusal comes when it is to be read.
    std::string compressed = smallImage().add({"java.base", "z", "Z", "class", "zz", 1}).bytes();
    write("modules", compressed);
    const Result r = list({"modules!/java.base/z/Z.class"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tumbex-list: modules!/java.base/z/Z.class: compressed in the runtime image; not read\n");
}

// An image file, entry paths into it, globs, jrt: names and class names of
// the system image: the same classes on one worker and on several.
TEST_F(RuntimeImages, ImagesEntryPathsAndJrtNamesOnAnyNumberOfWorkers)
{
    write("jdk/lib/modules", smallImage().bytes());
    // This file also answers to a.A on the class path but holds a class named "shadowed", so that
    // word in a listing would show that the class path was searched before the image.
    write("classes/a/A.class", namedClass("shadowed"));
    const std::string image = "jdk/lib/modules";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> headings;
    };
    // Classes within an input come in path order, while inputs keep the order they were given in.
    // The globs match the path from the module on, and `*` crosses slashes. In the last case a.A
    // is listed twice, once by its name and once through the jrt: folder, as repeats among inputs
    // are kept.
    const std::vector<Case> cases{
        {{"jdk/lib/modules"},
         {"jdk/lib/modules!/java.base/a/A.class", "jdk/lib/modules!/java.base/a/B.class",
          "jdk/lib/modules!/other.mod/b/c/D.class"}},
        {{"jdk/lib/modules!/other.mod", "jdk/lib/modules!/java.base/a/B.class"},
         {"jdk/lib/modules!/other.mod/b/c/D.class", "jdk/lib/modules!/java.base/a/B.class"}},
        {{"--include", "java.base/*", "--exclude", "*B.class", "jdk/lib/modules"},
         {"jdk/lib/modules!/java.base/a/A.class"}},
        {{"--system", "jdk", "-cp", "classes", "a.A", "jrt:/other.mod/b/c/D.class", "jrt:/java.base/a/"},
         {image + "!/java.base/a/A.class", image + "!/other.mod/b/c/D.class", image + "!/java.base/a/A.class",
          image + "!/java.base/a/B.class"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> one{"-j", "1"}, four{"-j", "4"};
        one.insert(one.end(), c.args.begin(), c.args.end());
        four.insert(four.end(), c.args.begin(), c.args.end());
        const Result r = list(one);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(headings(r.out), c.headings);
        EXPECT_EQ(r.out.find("shadowed"), std::string::npos);
        const Result workers = list(four);
        // The output of four workers is compared with that of one, so the order must not depend on
        // which worker ends first.
        EXPECT_EQ(workers.out, r.out);
        EXPECT_EQ(workers.err, r.err);
    }
    // A class name is looked for in the image and on the class path, and the message names both
    // places; a jrt: name is looked for in the image alone. The first miss does not keep the
    // second from being told.
    const Result missing = list({"--system", "jdk", "-cp", "classes", "a.C", "jrt:/java.base/a/C.class"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tumbex-list: a.C: no such class in " + image + " or on the class path (classes)\n"
                           "tumbex-list: " + image + "!/java.base/a/C.class: no class java.base/a/C.class in " +
                               image + "\n");
    // Twenty bytes are less than the 28-byte header. The class path is still searched, and the
    // message gives the image's fault along with the miss.
    write("damaged/lib/modules", smallImage().bytes().substr(0, 20));
    const Result damaged = list({"--system", "damaged", "-cp", "classes", "a.C"});
    EXPECT_EQ(damaged.err, "tumbex-list: a.C: no such class on the class path (classes), and the system image "
                           "damaged/lib/modules cannot be read as a runtime image: shorter than its header\n");
    const Result none = list({"--system", "none", "jrt:/java.base"});
    EXPECT_EQ(none.err, "tumbex-list: jrt:/java.base: no runtime image to find it in (--system none)\n");
    const Result notJdk = list({"--system", "classes", "a.A"});
    EXPECT_EQ(notJdk.status, 2);
    EXPECT_TRUE(notJdk.err.starts_with("tumbex-list: --system takes a JDK, whose lib/modules holds its classes, or "
                                       "none; classes has no lib/modules\n")) << notJdk.err;
    // With -w, inputs that can stand for many classes are refused with status 2, and the file it
    // names is not made.
    for (const char* many : {"jrt:/java.base", "jrt:/", "jdk/lib/modules"}) {
        const Result r = list({"--system", "jdk", "-w", "back.class", many});
        EXPECT_EQ(r.status, 2) << many;
        EXPECT_FALSE(fs::exists(cwd / "back.class"));
    }
    const Result check = list({"--check", "jdk/lib/modules"});
    EXPECT_EQ(check.status, 0) << check.err;
    // The properties resource and the folder entry are not counted as classes.
    EXPECT_TRUE(check.out.starts_with("classes read: 3\n")) << check.out;
}

// The JDK this machine runs, when it has one: its classes are found by name
// as javap finds them, and check clean.
TEST_F(RuntimeImages, TheSystemImageHoldsThePlatformsClasses)
{
    const Result r =
        list({"--check", "java.lang.String", "java.util.Map$Entry", "jrt:/java.base/java/lang/Object.class"});
    // The skip goes by the wording of the messages, so a change to them would turn a machine
    // without a JDK from a skip into a failure.
    if (r.err.find("no such class") != std::string::npos || r.err.find("no runtime image") != std::string::npos)
        GTEST_SKIP() << "no JDK on this machine: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with("classes read: 3\nlisted: 3\n")) << r.out;
    const Result listed = list({"java.lang.Object"});
    // The class is asked for with dots and shown in the listing with slashes, the form class files
    // use.
    EXPECT_NE(listed.out.find("java/lang/Object"), std::string::npos);
}

}  // namespace
