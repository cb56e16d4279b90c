// Folders and archives as inputs of tumbex-list: which classes they give, in
// which order and under which names, and what is said of what cannot be read.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "run/ClassSources.h"
#include "support/SourcesFixture.h"

namespace fs = std::filesystem;

TEST_F(Sources, ClassFileIsItself)
{
    put("A.class", "abc");
    EXPECT_EQ(sourcesOf(path("A.class")).classes, std::vector<std::string>{path("A.class") + " 3"});
}

TEST_F(Sources, FolderGivesItsClassesInSortedPathOrder)
{
    put("b/Z.class", "z");
    put("a/Y.class", "yy");
    put("B.class", "bbb");
    put("a/notes.txt", "-");
    put("a/c/X.class", "xxxx");
    fs::create_directory(root / "empty");
    // If links were followed, the classes of "a" would appear a second time under "link".
    fs::create_directory_symlink(root / "a", root / "link");   // not followed
    const Seen seen = sourcesOf(root.string());
    // The order is by character value, so capital "B.class" comes before "a/", and a folder's own
    // files and subfolders sort together by path.
    EXPECT_EQ(seen.classes, (std::vector<std::string>{path("B.class") + " 3", path("a/Y.class") + " 2",
                                                      path("a/c/X.class") + " 4", path("b/Z.class") + " 1"}));
    // The empty subfolder goes unmentioned here; it earns a message only when it is the input
    // itself.
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_EQ(sourcesOf(path("empty")).messages, std::vector<std::string>{path("empty") + ": no class files in it"});
}

TEST_F(Sources, ArchiveGivesItsClassEntriesInArchiveOrder)
{
    // The manifest is no class and is left out. The other names must come back exactly as stored,
    // the versioned one and the one with "../" included, and in the order they were added, not
    // sorted.
    const std::string jar = archive("t.jar", {{"p/B.class", "bb"},
                                              {"META-INF/MANIFEST.MF", "m"},
                                              {"META-INF/versions/11/p/B.class", "b11"},
                                              {"A.class", "a"},
                                              {"../../x.class", "up"}});
    const Seen seen = sourcesOf(jar);
    EXPECT_EQ(seen.classes, (std::vector<std::string>{jar + "!/p/B.class 2", jar + "!/META-INF/versions/11/p/B.class 3",
                                                      jar + "!/A.class 1", jar + "!/../../x.class 2"}));
    EXPECT_TRUE(seen.messages.empty());
    // An archive is known by its first bytes whatever its name.
    fs::copy_file(jar, path("archive.bin"));
    EXPECT_EQ(sourcesOf(path("archive.bin")).classes.size(), 4u);
}

TEST_F(Sources, DamagedArchivesAreToldAndTheRestGoesOn)
{
    // A stored entry with one byte changed fails its CRC; the entry after it is still read.
    const std::string jar = archive("crc.jar", {{"Bad.class", "BAD-CLASS-BYTES"}, {"Good.class", "good"}});
    std::string bytes = read("crc.jar");
    const std::size_t at = bytes.find("BAD-CLASS-BYTES");
    ASSERT_NE(at, std::string::npos);
    // One byte replaces another, so sizes and offsets still hold and only the checksum disagrees.
    bytes[at] = 'X';
    write("crc.jar", bytes);
    Seen seen = sourcesOf(jar);
    EXPECT_EQ(seen.classes, std::vector<std::string>{jar + "!/Good.class 4"});
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_TRUE(seen.messages[0].starts_with(jar + "!/Bad.class: cannot read it: CRC error")) << seen.messages[0];

    // Cut short: the archive cannot be opened at all.
    write("cut.jar", read("crc.jar").substr(0, bytes.size() - 10));
    // A zip ends with a 22-byte end record that leads to its directory. Ten bytes fewer leave that
    // record incomplete, so no entry can be reached and the message names the archive alone.
    seen = sourcesOf(path("cut.jar"));
    EXPECT_TRUE(seen.classes.empty());
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_TRUE(seen.messages[0].starts_with(path("cut.jar") + ": cannot read it as an archive: ")) << seen.messages[0];
    EXPECT_TRUE(seen.messages[0].ends_with("(fault)"));

    // No entries at all: a note, not a fault.
    const std::string empty = archive("empty.zip", {{"README", "r"}});
    // The exact comparison also shows that "(fault)" is missing.
    EXPECT_EQ(sourcesOf(empty).messages, std::vector<std::string>{empty + ": no class files in it"});
}

TEST_F(Sources, EntryThatClaimsMoreThanAClassCanBeIsNotRead)
{
    const std::string jar = archive("bomb.jar", {{"Big.class", "12345678"}, {"Small.class", "s"}});
    std::string bytes = read("bomb.jar");
    // The uncompressed size, in the local header (offset 22) and the central directory entry (offset 24).
    const auto setSize = [&](std::size_t at) { bytes.replace(at, 4, std::string("\x00\x00\x00\xFF", 4)); };
    // The first match of each signature belongs to Big.class, the first entry added. Both copies
    // get the bytes 00 00 00 FF, which is 0xFF000000 or 4278190080 in little-endian order, so the
    // two headers still agree with each other.
    setSize(bytes.find("PK\x03\x04") + 22);
    setSize(bytes.find("PK\x01\x02") + 24);
    write("bomb.jar", bytes);
    const Seen seen = sourcesOf(jar);
    EXPECT_EQ(seen.classes, std::vector<std::string>{jar + "!/Small.class 1"});
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], jar + "!/Big.class: its size of 4278190080 bytes is more than a class can be (256 MiB); not read (fault)");
}

TEST_F(Sources, UnreadableFilesInAFolderAreToldAndTheRestGoesOn)
{
    // Permissions do not stop root from reading, so the expected message would not appear.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    put("A.class", "a");
    put("B.class", "b");
    // Deleting a file takes rights on its folder, not on the file, so TearDown can still remove
    // it.
    fs::permissions(root / "A.class", fs::perms::none);
    const Seen seen = sourcesOf(root.string());
    EXPECT_EQ(seen.classes, std::vector<std::string>{path("B.class") + " 1"});
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_TRUE(seen.messages[0].starts_with(path("A.class") + ": cannot open: ")) << seen.messages[0];
}

// The first entry's uncompressed size, in its local header (offset 22) and
// its central directory entry (offset 24), set to `size`.
std::string withDeclaredSize(std::string bytes, std::uint32_t size)
{
    std::string little;
    // Lowest byte first, as zip stores numbers: 40 becomes 28 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        little += static_cast<char>(size >> (8 * i));
    bytes.replace(bytes.find("PK\x03\x04") + 22, 4, little);
    bytes.replace(bytes.find("PK\x01\x02") + 24, 4, little);
    return bytes;
}

// Every way an archive's entries may lie or repeat, each told for the entry
// it concerns while the others are read; alike in the parent, in a worker
// and from standard input, and counted as the run counts them.
TEST_F(Sources, ArchiveEntriesThatLieOrRepeatAreRefusedOneByOne)
{
    // These are 31 bytes, between the false sizes of 8 and 40 used below, so the same content
    // overruns one and falls short of the other.
    const std::string badBytes = "BAD-CLASS-BYTES-BAD-CLASS-BYTES";
    const std::vector<std::pair<std::string, std::string>> entries{{"Bad.class", badBytes}, {"Good.class", "good"}};
    archive("plain.jar", entries);
    archive("deflated.jar", entries, ZIP_CM_DEFLATE);
    const std::string plain = read("plain.jar");
    std::string badCrc = plain;
    badCrc[badCrc.find(badBytes)] = 'X';
    // libzip refuses to add a name twice, so the second "Bad.class" goes in as "Bad.clasz" and is
    // renamed in the raw bytes. The names are equally long, so no offset moves, and the checksum
    // covers only the content.
    archive("twice.jar", {{"Bad.clasz", "first"}, {"Good.class", "good"}, {"Bad.class", "second"}});
    std::string twice = read("twice.jar");
    // Each name stands in the local header and again in the central directory. The loop ends once
    // both are replaced, as the new text does not contain the one searched for.
    for (std::size_t at; (at = twice.find("Bad.clasz")) != std::string::npos;)
        twice.replace(at, 9, "Bad.class");
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> classes;    // entry and size
        std::vector<std::string> messages;   // entry and text, each a fault
    };
    // The first case is the undamaged control. In "twice.jar" the size 5 shows that "first" was
    // kept and not the 6 bytes of "second".
    const std::vector<Case> cases{
        {"good.jar", plain, {"Bad.class 31", "Good.class 4"}, {}},
        {"smaller.jar", withDeclaredSize(read("deflated.jar"), 8), {"Good.class 4"},
         {"Bad.class: it inflates to more than the 8 bytes it declares; not read"}},
        {"larger.jar", withDeclaredSize(read("deflated.jar"), 40), {"Good.class 4"},
         {"Bad.class: it inflates to 31 bytes, fewer than the 40 it declares; not read"}},
        {"crc.jar", badCrc, {"Good.class 4"}, {"Bad.class: cannot read it: CRC error"}},
        {"launcher.jar", "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n" + plain, {"Bad.class 31", "Good.class 4"}, {}},
        {"twice.jar", twice, {"Bad.class 5", "Good.class 4"},
         {"Bad.class: a second entry of this name; not read (the first is kept)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.bytes);
        const std::string jar = path(c.name);
        // Case entries are bare; the archive's path and "!/" are added here, and "(fault)" to each
        // message, as no case expects a mere note.
        Seen expected;
        for (const std::string& each : c.classes)
            expected.classes.push_back(jar + "!/" + each);
        for (const std::string& each : c.messages)
            expected.messages.push_back(jar + "!/" + each + " (fault)");
        // Standard input is an archive by its first bytes; a launcher
        // script before one leaves it a class.
        StandardInput input;
        input.bytes.assign(c.bytes.begin(), c.bytes.end());
        std::vector<Seen> readings{sourcesOf(jar), namedSourcesOf(jar)};
        // The launcher case is skipped here, since its bytes begin with "#!" and standard input
        // does not take it for an archive.
        if (input.isArchive())
            readings.push_back(standardInputSourcesOf(c.bytes, jar));
        for (const Seen& seen : readings) {
            EXPECT_EQ(seen.classes, expected.classes);
            EXPECT_EQ(seen.messages, expected.messages);
        }
        // Refused entries count as well: "twice.jar" has two classes and one message, so 3.
        const std::uint64_t count = c.classes.size() + c.messages.size();
        EXPECT_EQ(countClasses(jar), count);
        // Standard input that is no archive counts as a single class, whatever it holds.
        EXPECT_EQ(countClasses(input), input.isArchive() ? count : 1);
    }
}
