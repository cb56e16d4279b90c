/*
 * Builds small class files byte by byte, reads them in the current reading, and checks how
 * constant pool tags 15 to 20 are listed, looked up, reported and written back. The helpers at the
 * top append pool entries to a builder in index order, so the literal indexes in the tests depend
 * on the order of the calls. ParsedClass serves the tests that question single entries and read
 * the console after a lookup; runInMemory serves those that compare the whole run: status,
 * console, listing and the bytes written back. Some tests also run the early reading, to show what
 * the two readings share and where they differ.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "constpool/PoolEntries.h"
#include "support/Files.h"
#include "support/ListingText.h"
#include "support/ParsedClass.h"

namespace {
// Stands in for an answer that could not be found. A getter returns it as its whole result, while
// a description holds it once for each missing part, so one bad index can show it three times.
const std::string mark = "? <--";

// The count given here is one more than the number of slots used, since slot 0 holds no entry, and
// a long or a double takes two slots. Callers must keep it in step with the entries they append.
ClassBuilder currentHeader(std::uint16_t poolCount)
{
    ClassBuilder b;
    // Magic, minor version, major version and pool count make 4 + 2 + 2 + 2 = 10 bytes, so the
    // first entry's tag stands at offset 0x0A. The offsets expected in the reports below are
    // counted from there.
    b.u4(0xCAFEBABE).u2(0).u2(61).u2(poolCount);
    return b;
}

// One entry of each tag 15 to 20 among the entries they name.
ClassBuilder currentPool()
{
    // 14 entries and slot 0 give the count 15. An entry inserted in the middle would shift the
    // later indexes, and with them the references here, the interface list, both golden listings
    // and the lookup table.
    ClassBuilder b = currentHeader(15);
    b.utf8("a/B")              // 1
        .classRef(1)           // 2
        .utf8("m")             // 3
        .utf8("(I)V")          // 4
        .nameAndType(3, 4)     // 5
        .methodRef(2, 5)       // 6
        .methodHandle(6, 6)    // 7
        .methodType(4)         // 8
        .dynamic(0, 5)         // 9
        .invokeDynamic(1, 5)   // 10
        .utf8("java.base")     // 11
        .module(11)            // 12
        .utf8("java/lang")     // 13
        .package(13);          // 14
    return b;
}

// The class of currentPool, its interfaces naming each new entry so that the
// listing shows their descriptions.
std::vector<std::uint8_t> currentClass()
{
    // After the flags 0x0021, this class 2 and super class 0 comes the interface count 6, then the
    // indexes 7, 8, 9, 10, 12 and 14. The last three zeros are the counts of fields, methods and
    // attributes. These indexes do not name classes, as real interfaces would; they are there to
    // have the entries described.
    ClassBuilder b = currentPool();
    b.classInfo(0x0021, 2, 0).u2(6).u2(7).u2(8).u2(9).u2(10).u2(12).u2(14).u2(0).u2(0).u2(0);
    return b.bytes();
}

// The listing from the pool's count line up to the fields' title.
std::string poolAndInterfaces(const MemoryRun& run, bool braced)
{
    // The two styles title the pool differently, so the start is searched by style, while the
    // fields' title serves for both.
    std::size_t from = run.listing.find(braced ? "    constant_pool [" : "    constant_pool_size");
    std::size_t to = run.listing.find("//  Fields");
    // If either title is missing, the whole listing is returned, so the failed comparison prints
    // what was really listed. Otherwise the cut ends just before the fields' title, which is why
    // both golden texts finish with the rule of slashes above it.
    if (from == std::string::npos || to == std::string::npos)
        return run.listing;
    return run.listing.substr(from, to - from);
}

// The pool size is listed in decimal, the interface count in hex. The super class index 0 has an
// empty comment here rather than the marker. A handle shows its kind as a decimal number with the
// name beside it, and the interface lines show the same entries followed down to their texts:
// handle 7 leads to method reference 6, and from there to a/B, m and (I)V.
const char* const bracedGolden = R"golden(
    constant_pool [15] = |
      {
        // index: 0x0001
        {utf8             "a/B"},

        // index: 0x0002
        {class            0x0001},

        // index: 0x0003
        {utf8             "m"},

        // index: 0x0004
        {utf8             "(I)V"},

        // index: 0x0005
        {nameandtype      0x0003 /* name */
                          0x0004 /* signature */},

        // index: 0x0006
        {methodref        0x0002 /* class */
                          0x0005 /* name and type */},

        // index: 0x0007
        {methodhandle     6 /* invokeStatic */
                          0x0006 /* reference */},

        // index: 0x0008
        {methodtype       0x0004},

        // index: 0x0009
        {dynamic          0x0000 /* bootstrap method */
                          0x0005 /* name and type */},

        // index: 0x000A
        {invokedynamic    0x0001 /* bootstrap method */
                          0x0005 /* name and type */},

        // index: 0x000B
        {utf8             "java.base"},

        // index: 0x000C
        {module           0x000B},

        // index: 0x000D
        {utf8             "java/lang"},

        // index: 0x000E
        {package          0x000D},
      }

//////////////////////////////////////////////////////////////////////////
    access_flags          0x0021            // public super|

//////////////////////////////////////////////////////////////////////////
    this_class            0x0002            // Class: a/B

//////////////////////////////////////////////////////////////////////////
    super_class           0x0000            |

//////////////////////////////////////////////////////////////////////////
//  Interfaces
//////////////////////////////////////////////////////////////////////////
    interfaces [0x0006] = |
      {
        { 0x0007 },                         // MethodHandle: invokeStatic a/B.m:(I)V
        { 0x0008 },                         // MethodType: (I)V
        { 0x0009 },                         // Dynamic: #0 m, (I)V
        { 0x000A },                         // InvokeDynamic: #1 m, (I)V
        { 0x000C },                         // Module: java.base
        { 0x000E },                         // Package: java/lang
      }

//////////////////////////////////////////////////////////////////////////
)golden";

// Values start at column 26 here, which leaves 12 characters for the label and its padding. The
// labels methodhandle, with 12 letters, and invokedynamic, with 13, do not fit, so they are
// followed by one space and their first value moves to the right; the second value, on its own
// line, stays in the column.
const char* const flatGolden = R"golden(
    constant_pool_size    15
    [0x0001]  utf8        "a/B"
    [0x0002]  class       0x0001
    [0x0003]  utf8        "m"
    [0x0004]  utf8        "(I)V"
    [0x0005]  nameandtype 0x0003 /* name */
                          0x0004 /* signature */
    [0x0006]  methodref   0x0002 /* class */
                          0x0005 /* name and type */
    [0x0007]  methodhandle 6 /* invokeStatic */
                          0x0006 /* reference */
    [0x0008]  methodtype  0x0004
    [0x0009]  dynamic     0x0000 /* bootstrap method */
                          0x0005 /* name and type */
    [0x000A]  invokedynamic 0x0001 /* bootstrap method */
                          0x0005 /* name and type */
    [0x000B]  utf8        "java.base"
    [0x000C]  module      0x000B
    [0x000D]  utf8        "java/lang"
    [0x000E]  package     0x000D


//////////////////////////////////////////////////////////////////////////
    access_flags          0x0021            // public super|

//////////////////////////////////////////////////////////////////////////
    this_class            0x0002            // Class: a/B

//////////////////////////////////////////////////////////////////////////
    super_class           0x0000            |

//////////////////////////////////////////////////////////////////////////
//  Interfaces
//////////////////////////////////////////////////////////////////////////
    interfaces_count      0x0006
    interface [0x0000]    0x0007            // MethodHandle: invokeStatic a/B.m:(I)V
    interface [0x0001]    0x0008            // MethodType: (I)V
    interface [0x0002]    0x0009            // Dynamic: #0 m, (I)V
    interface [0x0003]    0x000A            // InvokeDynamic: #1 m, (I)V
    interface [0x0004]    0x000C            // Module: java.base
    interface [0x0005]    0x000E            // Package: java/lang


//////////////////////////////////////////////////////////////////////////
)golden";
}

TEST(CurrentPool, ListedInBothStylesAndWrittenBack)
{
    // The same bytes go in for both styles and must come back unchanged as the written class, so
    // the listing style has no influence on what is written.
    const std::vector<std::uint8_t> bytes = currentClass();
    for (bool braced : {true, false}) {
        SCOPED_TRACE(braced ? "braced" : "flat");
        MemoryRun run = runInMemory(bytes, braced, Reading::Current);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.console, "");
        EXPECT_EQ(poolAndInterfaces(run, braced), golden(braced ? bracedGolden : flatGolden));
        EXPECT_EQ(run.code, bytesAsString(bytes));
    }
}

// Asks each new entry directly for its parts. An entry answers for what it reaches through its
// indexes, and gives the marker for a part its kind does not have, without this being a wrong
// index.
TEST(CurrentPool, NewEntriesAnswerTheirLookups)
{
    ClassBuilder b = currentPool();
    ParsedClass parsed(withEmptyBody(b), Reading::Current);
    struct Case {
        std::uint32_t index;
        int tag;
        std::string className, name, signature;
    };
    // The handle at 7 reaches a class, a name and a signature through method reference 6. A method
    // type has a signature alone. The two dynamic entries name a bootstrap method and a name and
    // type, so they have no class. A module and a package have a name alone.
    const Case cases[] = {
        {7, 15, "a/B", "m", "(I)V"},
        {8, 16, mark, mark, "(I)V"},
        {9, 17, mark, "m", "(I)V"},
        {10, 18, mark, "m", "(I)V"},
        {12, 19, mark, "java.base", mark},
        {14, 20, mark, "java/lang", mark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        const ConstantPool& entry = parsed.at(c.index);
        EXPECT_EQ(entry.getTag(), c.tag);
        EXPECT_EQ(entry.getClassName(), c.className);
        EXPECT_EQ(entry.getName(), c.name);
        EXPECT_EQ(entry.getSignature(), c.signature);
        // The lookup chosen by argument must agree with the getter of the same name, the marker
        // included.
        EXPECT_EQ(entry.textAnswer(Lookup::Name), c.name);
        // None of them is a string, a number or a text of its own.
        EXPECT_EQ(entry.getString(), mark);
        EXPECT_EQ(entry.getUtf8(), mark);
        EXPECT_EQ(entry.getInteger(), mark);
    }
}

// Wrong indices and wrong kinds give the marker in place; the report names
// the first index at fault, what it names and what was expected there, and
// where it stands (entry 5 is at offset 0x1C).
TEST(CurrentPool, WrongIndicesGiveTheMarkerInTheDescription)
{
    // Each case appends one faulty entry at index 5 and gives the description it must produce and
    // the exact text of the report.
    struct Case {
        const char* what;
        std::function<void(ClassBuilder&)> entry;   // index 5
        std::string description;
        std::string reported;
    };
    const std::string shown = "; shown as ? <-- (at offset ";
    // The reported offset is that of the index itself, not of the entry. With the tag at 0x1C, a
    // handle has its kind at 0x1D and its index at 0x1E; a method type, module or package has its
    // index at 0x1D; a dynamic entry has its bootstrap number at 0x1D and its name and type index
    // at 0x1F. A handle that names a class still shows a/B, since a class entry can answer for the
    // class name, and the marker takes the place of the name and the signature.
    const Case cases[] = {
        {"handle of index 0", [](ClassBuilder& b) { b.methodHandle(5, 0); },
         "MethodHandle: invokeVirtual ? <--.? <--:? <--",
         "index 0x0000 names slot 0, which holds no entry, where a member reference was expected" + shown +
             "0x001E)\n"},
        {"handle of a class", [](ClassBuilder& b) { b.methodHandle(1, 2); }, "MethodHandle: getField a/B.? <--:? <--",
         "index 0x0002 names a Class entry, where a member reference was expected" + shown + "0x001E)\n"},
        {"handle beyond the pool", [](ClassBuilder& b) { b.methodHandle(9, 0xFFFF); },
         "MethodHandle: invokeInterface ? <--.? <--:? <--",
         "index 0xFFFF names no entry: the pool has 6 slots, where a member reference was expected" + shown +
             "0x001E)\n"},
        {"method type of a class", [](ClassBuilder& b) { b.methodType(2); }, "MethodType: ? <--",
         "index 0x0002 names a Class entry, where a Utf8 entry was expected" + shown + "0x001D)\n"},
        {"dynamic of a utf8", [](ClassBuilder& b) { b.dynamic(3, 1); }, "Dynamic: #3 ? <--, ? <--",
         "index 0x0001 names a Utf8 entry, where a NameAndType entry was expected" + shown + "0x001F)\n"},
        {"invokedynamic of a class", [](ClassBuilder& b) { b.invokeDynamic(65535, 2); },
         "InvokeDynamic: #65535 ? <--, ? <--",
         "index 0x0002 names a Class entry, where a NameAndType entry was expected" + shown + "0x001F)\n"},
        {"module of a class", [](ClassBuilder& b) { b.module(2); }, "Module: ? <--",
         "index 0x0002 names a Class entry, where a Utf8 entry was expected" + shown + "0x001D)\n"},
        {"package of index 0", [](ClassBuilder& b) { b.package(0); }, "Package: ? <--",
         "index 0x0000 names slot 0, which holds no entry, where a Utf8 entry was expected" + shown + "0x001D)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count 6 covers slot 0, the four sound entries below and the one under test. The
        // report for 0xFFFF quotes this number as the pool's slots.
        ClassBuilder b = currentHeader(6);
        b.utf8("a/B").classRef(1).utf8("m").nameAndType(3, 3);
        c.entry(b);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        ParsedClass parsed(bytes, Reading::Current);
        // The description is asked for before the console is read, because this lookup brings the
        // report about. Up to three markers in the description must still leave exactly one
        // report.
        EXPECT_EQ(parsed.at(5).getVirtualConstant(), c.description);
        EXPECT_EQ(parsed.console(), c.reported);
    }
}

// The second slot of a long, and an index at a site the listing set, are
// told as such.
TEST(CurrentPool, ReportNamesTheSiteOfTheIndex)
{
    // The long starts at index 2 and takes index 3 as well, so the text x gets index 4 and the
    // count is 5.
    ClassBuilder b = currentHeader(5);
    b.utf8("a/B").longValue(0, 1).utf8("x");   // 1, 2 and 3, 4
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    ParsedClass parsed(bytes, Reading::Current);
    {
        // Sets the offset and the expected kind that a report for index 3 will quote. The lookup
        // has to happen while this object lives, so both stand in one block; the report then gives
        // 0x1234, a place unrelated to where the entry really stands.
        LookupSite site(&parsed.classFile.constant_pool, 0x1234, 3, "a Class entry");
        EXPECT_EQ(parsed.at(3).getClassName(), mark);
    }
    EXPECT_EQ(parsed.console(), "index 0x0003 names the second slot of the Long at 0x0002, where a Class entry was "
                                "expected; shown as ? <-- (at offset 0x1234)\n");
}

// Handles of handles, and entries that name themselves, end like any chain.
TEST(CurrentPool, ChainsThroughTheNewEntriesAreCut)
{
    // Covers loops of length one in three kinds of entry, and a loop of three handles. A lookup
    // that followed such indexes without a limit would not end.
    ClassBuilder b = currentHeader(7);
    b.methodHandle(6, 1)      // 1: itself
        .dynamic(0, 2)        // 2: its name and type is itself
        .module(3)            // 3: its name is itself
        .methodHandle(7, 5)   // 4 -> 5 -> 6 -> 4
        .methodHandle(7, 6)
        .methodHandle(7, 4);
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    ParsedClass parsed(bytes, Reading::Current);
    EXPECT_EQ(parsed.at(1).getVirtualConstant(), "MethodHandle: invokeStatic ? <--.? <--:? <--");
    // Read straight after the first entry's lookup, before the other entries are asked, so it must
    // hold this one report though the description has three markers. Handle 1 has its tag at 0x0A
    // and its kind at 0x0B, so its index is at 0x0C.
    EXPECT_EQ(parsed.console(), "index 0x0001 leads through more than 16 entries, a chain that loops; shown as ? <-- "
                                "(at offset 0x000C)\n");
    EXPECT_EQ(parsed.at(2).getVirtualConstant(), "Dynamic: #0 ? <--, ? <--");
    EXPECT_EQ(parsed.at(3).getVirtualConstant(), "Module: ? <--");
    EXPECT_EQ(parsed.at(4).getSignature(), mark);
}

namespace {
// A method reference at 5, then `handles` handles from 6 on, each naming
// the entry before it.
ClassBuilder handleChain(int handles)
{
    // Slot 0, the five entries up to the method reference and the handles make 6 + handles slots.
    // With 14 handles the count is 20 and the last handle has index 19.
    ClassBuilder b = currentHeader(static_cast<std::uint16_t>(6 + handles));
    b.utf8("a/B").classRef(1).utf8("m").nameAndType(3, 3).methodRef(2, 4);
    // The first handle, at 6, names the method reference at 5; the handle at 6 + k names 5 + k. A
    // lookup that starts at the last handle therefore passes through all of them.
    for (int k = 0; k < handles; ++k)
        b.methodHandle(5, static_cast<std::uint16_t>(5 + k));
    return b;
}
}

// The steps through handles count as any other: a method reference's class
// name takes two steps, so fourteen handles before it still resolve.
TEST(CurrentPool, HandleChainsAreCutAtTheSeventeenthStep)
{
    // These two cases stand on either side of the limit of 16 steps: 14 handles and the two steps
    // of the method reference make 16 and resolve, while 15 handles make 17 and are cut.
    const struct {
        int handles;
        std::string className;
    } cases[] = {{14, "a/B"}, {15, mark}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handles << " handles");
        ClassBuilder b = handleChain(c.handles);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        ParsedClass parsed(bytes, Reading::Current);
        // The last handle has index 5 + handles, so the lookup starts at 19 or at 20, the far end
        // of the chain.
        EXPECT_EQ(parsed.at(static_cast<std::uint32_t>(5 + c.handles)).getClassName(), c.className);
        if (c.className == mark)
            EXPECT_NE(parsed.console().find("leads through more than 16 entries"), std::string::npos);
        else
            EXPECT_EQ(parsed.console(), "");
    }
}

TEST(CurrentPool, EveryReferenceKindHasItsName)
{
    // Ordered by kind, starting with kind 1, so the name of a kind stands at kind - 1:
    // invokeStatic, kind 6, is at position 5.
    const char* const names[] = {"getField",      "getStatic",    "putField",
                                 "putStatic",     "invokeVirtual", "invokeStatic",
                                 "invokeSpecial", "newInvokeSpecial", "invokeInterface"};
    for (std::uint8_t kind = 1; kind <= 9; ++kind)
        EXPECT_STREQ(referenceKindName(kind), names[kind - 1]);
    // The values next to the range on both sides, and the largest a byte can hold, have no name
    // and give a null pointer, which a caller must test for before using it as text.
    for (std::uint8_t kind : {0, 10, 255})
        EXPECT_EQ(referenceKindName(kind), nullptr);
}

// A kind without a name is listed with the marker, reported once for the
// first such handle, and the handle still resolves and is written back.
TEST(CurrentPool, UnknownReferenceKindIsMarkedAndReportedOnce)
{
    // Both handles name the sound method reference at 5, so the kind is the one thing wrong with
    // them. The name and type uses entry 3 for both its parts, which is why the descriptions below
    // end in m:m.
    ClassBuilder b = currentHeader(8);
    b.utf8("a/B").classRef(1).utf8("m").nameAndType(3, 3).methodRef(2, 4)
        .methodHandle(10, 5)   // 6
        .methodHandle(0, 5);   // 7
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    {
        ParsedClass parsed(bytes, Reading::Current);
        EXPECT_EQ(parsed.at(6).getVirtualConstant(), "MethodHandle: ? <-- a/B.m:m");
        EXPECT_EQ(parsed.at(7).getVirtualConstant(), "MethodHandle: ? <-- a/B.m:m");
    }
    // The offset is that of the kind byte: method reference 5 starts at 0x1C and takes five bytes,
    // so handle 6 has its tag at 0x21 and its kind at 0x22. Handle 7, whose kind is 0, adds no
    // second report.
    const std::string report =
        "method handle at index 0x0006 has reference kind 10, where 1 to 9 was expected; shown as ? <-- (at offset "
        "0x0022)\n";
    MemoryRun braced = runInMemory(bytes, true, Reading::Current);
    EXPECT_EQ(braced.status, 0);
    EXPECT_EQ(braced.console, report);
    // The number is listed as it was read, with the marker where the name of the kind would be, so
    // the reader can still see which value the class holds.
    EXPECT_NE(braced.listing.find("        {methodhandle     10 /* ? <-- */\n"
                                  "                          0x0005 /* reference */},\n"),
              std::string::npos);
    EXPECT_NE(braced.listing.find("        {methodhandle     0 /* ? <-- */\n"), std::string::npos);
    // The unknown kind does not fail the run, and its byte is written back as it was read.
    EXPECT_EQ(braced.code, bytesAsString(bytes));
    MemoryRun flat = runInMemory(bytes, false, Reading::Current);
    EXPECT_EQ(flat.console, report);
    EXPECT_NE(flat.listing.find("    [0x0006]  methodhandle 10 /* ? <-- */\n"), std::string::npos);
}

// In the current reading a tag that names no entry ends the read with a
// message; nothing is listed or written.
TEST(CurrentPool, UnknownTagEndsTheRead)
{
    // The integers placed before the bad tag move it to a later index and offset, so the cases
    // also check that the message follows the place of the fault.
    struct Case {
        std::uint8_t tag;
        int integersBefore;
        const char* message;
    };
    // An integer entry takes 5 bytes, so the tag stands at offset 10 + 5 * n and index n + 1. With
    // 6 integers that is 40, or 0x28, at index 7; with 60 it is 310, or 0x136, at index 61, or
    // 0x3D.
    const Case cases[] = {
        {0, 0, "unknown constant pool tag 0x00 at index 0x0001, where 1 to 12 or 15 to 20 was expected (at offset 0x000A)"},
        {13, 0, "unknown constant pool tag 0x0D at index 0x0001, where 1 to 12 or 15 to 20 was expected (at offset 0x000A)"},
        {14, 1, "unknown constant pool tag 0x0E at index 0x0002, where 1 to 12 or 15 to 20 was expected (at offset 0x000F)"},
        {21, 6, "unknown constant pool tag 0x15 at index 0x0007, where 1 to 12 or 15 to 20 was expected (at offset 0x0028)"},
        {255, 60, "unknown constant pool tag 0xFF at index 0x003D, where 1 to 12 or 15 to 20 was expected (at offset 0x0136)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << int(c.tag));
        // The count leaves one slot after the bad tag, so the tag is within the declared pool and
        // the reader has to deal with it.
        ClassBuilder b = currentHeader(static_cast<std::uint16_t>(c.integersBefore + 3));
        for (int i = 0; i < c.integersBefore; ++i)
            b.integer(static_cast<std::uint32_t>(i));
        // The eight zero bytes give the tag something to be followed by, so the read stops because
        // of the tag and not because the data ran out.
        b.u1(c.tag).u4(0).u4(0);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        for (bool braced : {true, false}) {
            MemoryRun run = runInMemory(bytes, braced, Reading::Current);
            EXPECT_EQ(run.status, 1);
            // The comparison is exact: the message ends without a line break, unlike the one the
            // early reading gives for an unknown tag.
            EXPECT_EQ(run.console, std::string("Error while parsing: ") + c.message);
            EXPECT_EQ(run.listing, "");
            EXPECT_EQ(run.code, "");
        }
    }
}

// The early reading knows none of the new tags: each stops the run as any
// other unknown tag does.
TEST(CurrentPool, EarlyReadingStillStopsAtTheNewTags)
{
    // Runs through the six tags that the current reading accepts, each placed at index 2 behind a
    // short text.
    for (std::uint8_t tag = 15; tag <= 20; ++tag) {
        SCOPED_TRACE(testing::Message() << "tag " << int(tag));
        ClassBuilder b;
        b.header(3).utf8("A").u1(tag).u4(0).u4(0);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        MemoryRun run = runInMemory(bytes, true);
        EXPECT_EQ(run.status, 1);
        // The address is in plain lower-case hex and is one past the tag: the header's 10 bytes
        // and the 4 bytes of the text put the tag at 0x0E, and the message says f.
        EXPECT_EQ(run.console, "ClassFile::readConstantPool - illegal case\naddress f - tag " + lowerHex(tag) +
                                   " - index 2\n");
        EXPECT_EQ(run.listing, "");
    }
}

// The tags both readings share read the same in the current one, the
// Unicode tag among them.
TEST(CurrentPool, EarlyTagsAreReadAsBefore)
{
    // The Unicode entry is 1, the long takes 2 and 3, the text x is 4, and the string at 5 names
    // it, which gives the count 6.
    ClassBuilder b = currentHeader(6);
    b.unicode("uni").longValue(1, 2).utf8("x").string(4);
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    for (bool braced : {true, false}) {
        MemoryRun current = runInMemory(bytes, braced, Reading::Current);
        MemoryRun early = runInMemory(bytes, braced);
        EXPECT_EQ(current.status, 0);
        EXPECT_EQ(current.code, bytesAsString(bytes));
        // Both positions come from the early listing and are used to cut the current one as well.
        // The comparison thus also needs the pool to start at the same position in both, and a
        // change to the text above it in one reading would fail here.
        std::size_t from = early.listing.find("constant_pool"), to = early.listing.find("access_flags");
        EXPECT_EQ(current.listing.substr(from, to - from), early.listing.substr(from, to - from));
    }
}

namespace {
// Values and texts listed as the class holds them: numbers exact, texts on
// one line with their escapes, the same text in the pool and in the
// descriptions that name the entry.
TEST(CurrentPool, ValuesAndTextsAreListedExactly)
{
    // The double takes slots 5 and 6, so the two strings are 7 and 8 and the count is 9.
    ClassBuilder b = currentHeader(9);
    b.utf8("tab\there \"q\" \\")                                          // 1
        .u1(1).u2(10).raw({'n', 'l', '\n', 0xC0, 0x80, 0xED, 0xA0, 0xBD, 0xED, 0xB8})   // 2: a lone surrogate, then one cut off
        .floatBits(0x7FC00001)                                            // 3
        .floatBits(0x2EDBE6FF)                                            // 4
        .doubleBits(0x400921FB, 0x54442D18)                               // 5, 6
        .string(1)                                                        // 7
        .string(2);                                                       // 8
    const std::vector<std::uint8_t> bytes = withEmptyBody(b);
    const MemoryRun run = runInMemory(bytes, false, Reading::Current);
    // Index 6 is missing from the expected lines because it is the second slot of the double. The
    // NaN is listed with its bits, since the word alone would not tell it from other NaN values.
    EXPECT_NE(run.listing.find(golden(R"(
    [0x0001]  utf8        "tab\there \"q\" \\"
    [0x0002]  utf8        "nl\n\u0000\uD83D\xED\xB8"
    [0x0003]  float       NaN(0x7FC00001)
    [0x0004]  float       1e-10
    [0x0005]  double      3.141592653589793
    [0x0007]  string      0x0001
)")), std::string::npos) << run.listing;
    EXPECT_EQ(run.code, bytesAsString(bytes));
    ParsedClass parsed(bytes, Reading::Current);
    EXPECT_EQ(parsed.at(3).getVirtualConstant(), "Float: NaN(0x7FC00001)");
    EXPECT_EQ(parsed.at(7).getVirtualConstant(), "String: tab\\there \\\"q\\\" \\\\");
    EXPECT_EQ(parsed.at(8).getVirtualConstant(), "String: nl\\n\\u0000\\uD83D\\xED\\xB8");
    // The early reading keeps its texts: up to the first 0 byte, as they are.
    ParsedClass early(bytes, Reading::Early);
    // The early reading gives the NaN without its bits, and its string holds a real tab and bare
    // quotes where the current description has escapes.
    EXPECT_EQ(early.at(3).getFloat(), "nan");
    EXPECT_EQ(early.at(7).getString(), "tab\there \"q\" \\");
}
}  // namespace
