#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Files.h"
#include "support/ParsedClass.h"

namespace {
const std::string mark = "? <--";

// A well-formed pool with one entry of every kind.
ClassBuilder wellFormedPool()
{
    ClassBuilder b;
    b.header(18)
        .utf8("a/B")                  // 1
        .unicode("uni")               // 2
        .integer(0xFFFFFFFF)          // 3
        .floatBits(0x3FC00000)        // 4
        .longValue(1, 0)              // 5, 6
        .doubleBits(0x3FF80000, 0)    // 7, 8
        .classRef(1)                  // 9
        .string(1)                    // 10
        .fieldRef(9, 14)              // 11
        .methodRef(9, 14)             // 12
        .interfaceMethodRef(9, 14)    // 13
        .nameAndType(15, 16)          // 14
        .utf8("m")                    // 15
        .utf8("()V")                  // 16
        .longValue(0xFFFFFFFF, 0xFFFFFFFF);   // 17, in the last slot
    return b;
}

using Ask = std::string (ConstantPool::*)(int) const;
struct Operation {
    const char* name;
    Ask ask;
};
const Operation operations[] = {
    {"getVirtualConstant", &ConstantPool::getVirtualConstant},
    {"getClassName", &ConstantPool::getClassName},
    {"getName", &ConstantPool::getName},
    {"getSignature", &ConstantPool::getSignature},
    {"getString", &ConstantPool::getString},
    {"getInteger", &ConstantPool::getInteger},
    {"getFloat", &ConstantPool::getFloat},
    {"getLong", &ConstantPool::getLong},
    {"getDouble", &ConstantPool::getDouble},
    {"getUtf8", &ConstantPool::getUtf8},
    {"getUnicode", &ConstantPool::getUnicode},
};
}

// Each kind answers its own lookups; every other lookup of it is the base
// answer. Index 6 is the second slot of a long, 0 is slot 0.
TEST(Lookups, EveryKindAnswersOnlyItsOwnLookups)
{
    ClassBuilder b = wellFormedPool();
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    ParsedClass parsed(bytes);
    struct Expected {
        std::uint32_t index;
        std::vector<std::pair<const char*, std::string>> answers;   // all others: the marker
    };
    const Expected table[] = {
        {0, {}},
        {1, {{"getVirtualConstant", "Utf8: a/B"}, {"getUtf8", "a/B"}}},
        {2, {{"getVirtualConstant", "Unicode: uni"}, {"getUnicode", "uni"}}},
        {3, {{"getVirtualConstant", "Integer: -1"}, {"getInteger", "-1"}}},
        {4, {{"getVirtualConstant", "Float: 1.500000"}, {"getFloat", "1.500000"}}},
        {5, {{"getVirtualConstant", "Long: 4294967296"}, {"getLong", "4294967296"}}},
        {6, {}},
        {7, {{"getVirtualConstant", "Double: 1.500000"}, {"getDouble", "1.500000"}}},
        {9, {{"getVirtualConstant", "Class: a/B"}, {"getClassName", "a/B"}}},
        {10, {{"getVirtualConstant", "String: a/B"}, {"getString", "a/B"}}},
        {11,
         {{"getVirtualConstant", "FieldRef: a/B.m"}, {"getClassName", "a/B"}, {"getName", "m"},
          {"getSignature", "()V"}}},
        {12,
         {{"getVirtualConstant", "MethodRef: a/B.m"}, {"getClassName", "a/B"}, {"getName", "m"},
          {"getSignature", "()V"}}},
        {13,
         {{"getVirtualConstant", "InterfaceMethodRef: a/B.m"}, {"getClassName", "a/B"}, {"getName", "m"},
          {"getSignature", "()V"}}},
        {14, {{"getVirtualConstant", "NameAndType: m, ()V"}, {"getName", "m"}, {"getSignature", "()V"}}},
        {17, {{"getVirtualConstant", "Long: -1"}, {"getLong", "-1"}}},
        {18, {}},      // the pool count: no entry
        {0xFFFF, {}},
    };
    for (const Expected& e : table) {
        for (const Operation& op : operations) {
            std::string expected = mark;
            for (const auto& [name, text] : e.answers)
                if (std::string(name) == op.name)
                    expected = text;
            EXPECT_EQ((parsed.at(e.index).*op.ask)(0), expected) << op.name << " of index " << e.index;
        }
    }
    // Of all those base answers only the first is reported.
    EXPECT_EQ(parsed.console(), lookupReport("getVirtualConstant", lowerHex(bytes.size())));
}

TEST(Lookups, NumberTexts)
{
    ClassBuilder b;
    b.header(8)
        .longValue(0x80000000, 0)       // 1, 2
        .floatBits(0x7F7FFFFF)          // 3
        .floatBits(0xFF800000)          // 4
        .doubleBits(0x7FF80000, 0)      // 5, 6
        .integer(0x80000000);           // 7
    ParsedClass parsed(withEmptyBody(b));
    EXPECT_EQ(parsed.at(1).getLong(), "-9223372036854775808");
    EXPECT_EQ(parsed.at(3).getFloat(), "340282346638528859811704183484516925440.000000");
    EXPECT_EQ(parsed.at(4).getVirtualConstant(), "Float: -inf");
    EXPECT_EQ(parsed.at(5).getDouble(), "nan");
    EXPECT_EQ(parsed.at(7).getInteger(), "-2147483648");
}

TEST(Lookups, TextsEndAtTheFirstZeroByteAndAreOtherwiseWhole)
{
    const std::string longText(65535, 'x');
    ClassBuilder b;
    b.header(6).utf8(std::string("ab\0cd", 5)).unicode(std::string("u\0v", 3)).classRef(1).utf8(longText).string(4);
    ParsedClass parsed(withEmptyBody(b));
    EXPECT_EQ(parsed.at(1).getVirtualConstant(), "Utf8: ab");
    EXPECT_EQ(parsed.at(2).getVirtualConstant(), "Unicode: u");
    EXPECT_EQ(parsed.at(3).getVirtualConstant(), "Class: ab");
    EXPECT_EQ(parsed.at(4).getUtf8(), longText);
    EXPECT_EQ(parsed.at(5).getVirtualConstant(), "String: " + longText);
    EXPECT_EQ(parsed.console(), "");
}

// Wrong kinds along a chain: the marker travels up into the description.
TEST(Lookups, WrongKindsGiveTheMarkerInPlace)
{
    ClassBuilder b;
    b.header(8)
        .integer(5)           // 1
        .classRef(1)          // 2: name is an integer
        .utf8("x")            // 3
        .unicode("U")         // 4
        .classRef(4)          // 5: name is a Unicode entry
        .methodRef(3, 7)      // 6: class is a Utf8, name and type fine
        .nameAndType(3, 3);   // 7
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    ParsedClass parsed(bytes);
    EXPECT_EQ(parsed.at(2).getVirtualConstant(), "Class: ? <--");
    EXPECT_EQ(parsed.console(), lookupReport("getUtf8", lowerHex(bytes.size())));
    EXPECT_EQ(parsed.at(5).getVirtualConstant(), "Class: ? <--");
    EXPECT_EQ(parsed.at(6).getVirtualConstant(), "MethodRef: ? <--.x");
    EXPECT_EQ(parsed.at(6).getSignature(), "x");
    EXPECT_EQ(parsed.at(7).getVirtualConstant(), "NameAndType: x, x");
}

// The report comes once per run and names the first lookup that got the
// base answer; in a description of two lookups the left one is asked first.
TEST(Lookups, ReportNamesTheFirstFailingLookupLeftToRight)
{
    struct Case {
        const char* what;
        ClassBuilder pool;
        std::uint32_t index;
        std::string text;
        const char* reported;
    };
    auto refs = [](std::uint8_t tag, std::uint16_t cls, std::uint16_t nat) {
        ClassBuilder b;
        b.header(6).utf8("C").classRef(1).integer(9).nameAndType(1, 1);
        b.u1(tag).u2(cls).u2(nat);   // 5
        return b;
    };
    std::vector<Case> cases;
    for (std::uint8_t tag : {9, 10, 11}) {
        const std::string prefix = tag == 9 ? "FieldRef: " : tag == 10 ? "MethodRef: " : "InterfaceMethodRef: ";
        cases.push_back({"both halves fail", refs(tag, 1, 3), 5, prefix + "? <--.? <--", "getClassName"});
        cases.push_back({"only the name fails", refs(tag, 2, 3), 5, prefix + "C.? <--", "getName"});
        cases.push_back({"class index 0", refs(tag, 0, 4), 5, prefix + "? <--.C", "getClassName"});
        cases.push_back({"name index beyond the pool", refs(tag, 2, 6), 5, prefix + "C.? <--", "getName"});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = withEmptyBody(c.pool);
        ParsedClass parsed(bytes);
        EXPECT_EQ(parsed.at(c.index).getVirtualConstant(), c.text);
        EXPECT_EQ(parsed.at(c.index).getVirtualConstant(), c.text);
        EXPECT_EQ(parsed.at(0).getUtf8(), mark);
        // During the listing the address is the count of all bytes parsed.
        EXPECT_EQ(parsed.console(), lookupReport(c.reported, lowerHex(bytes.size())));
    }
}

// While the class is parsed the address is the offset of the next unread
// byte: here the attribute name index has just been read.
TEST(Lookups, ReportDuringTheParseShowsTheOffsetOfThatMoment)
{
    ClassBuilder b;
    b.header(2).integer(5).classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(1);
    const std::size_t afterNameIndex = b.size() + 2;
    b.attribute(1, {0xCA});
    MemoryRun run = runInMemory(b.bytes(), true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, lookupReport("getUtf8", lowerHex(afterNameIndex)));
    EXPECT_NE(run.listing.find("// - Generic attribute: '? <--' -\n"), std::string::npos);
}

namespace {
// A Utf8 at 1, its Class at 2, then `refs` field references, each naming
// the one before it (the first names the Class) as its class.
ClassBuilder refChain(int refs)
{
    ClassBuilder b;
    b.header(static_cast<std::uint16_t>(3 + refs)).utf8("a/B").classRef(1);
    for (int k = 1; k <= refs; ++k)
        b.fieldRef(static_cast<std::uint16_t>(2 + k - 1), 0);
    return b;
}
}

// A step is one lookup an entry asks of the entry at one of its indices; the
// 17th step gets the base answer under its own lookup's name.
TEST(Lookups, ChainsAreCutAtTheSeventeenthStep)
{
    struct Case {
        int refs;
        std::string className;
        const char* reported;
    };
    const Case cases[] = {
        {15, "a/B", nullptr},
        {16, mark, "getUtf8"},
        {17, mark, "getClassName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refs << " references");
        ClassBuilder b = refChain(c.refs);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        ParsedClass parsed(bytes);
        EXPECT_EQ(parsed.at(static_cast<std::uint32_t>(2 + c.refs)).getClassName(), c.className);
        EXPECT_EQ(parsed.console(), c.reported ? lookupReport(c.reported, lowerHex(bytes.size())) : "");
    }
}

TEST(Lookups, ReferencesThatLeadBackToThemselvesEnd)
{
    ClassBuilder b;
    b.header(4).fieldRef(1, 1).methodRef(3, 3).interfaceMethodRef(2, 2);
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    ParsedClass parsed(bytes);
    EXPECT_EQ(parsed.at(1).getVirtualConstant(), "FieldRef: ? <--.? <--");
    EXPECT_EQ(parsed.console(), lookupReport("getClassName", lowerHex(bytes.size())));
    EXPECT_EQ(parsed.at(2).getVirtualConstant(), "MethodRef: ? <--.? <--");
    EXPECT_EQ(parsed.at(3).getSignature(), mark);
}

TEST(Lookups, BaseAnswerReportsTheLookupAskedByItsName)
{
    for (const Operation& op : operations) {
        ClassBuilder b;
        b.header(2).integer(1);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        ParsedClass parsed(bytes);
        EXPECT_EQ((parsed.at(0).*op.ask)(0), mark);
        EXPECT_EQ(parsed.console(), lookupReport(op.name, lowerHex(bytes.size())));
    }
}

TEST(Lookups, PoolCountZeroAnswersEveryIndexAsEmpty)
{
    ClassBuilder b;
    b.header(0);
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    ParsedClass parsed(bytes);
    for (std::uint32_t index : {0u, 1u, 0xFFFFu})
        for (const Operation& op : operations)
            EXPECT_EQ((parsed.at(index).*op.ask)(0), mark);
    EXPECT_EQ(parsed.console(), lookupReport("getVirtualConstant", "18"));
}

// Two classes read side by side in one process: each pool answers in the
// reading it was read in and reports on its own console, the first base
// answer of each once, and a lookup site set in one pool is no site of the
// other's.
TEST(Lookups, ClassesReadSideBySideKeepTheirOwnReadingAndReports)
{
    ClassBuilder b;
    b.header(3).floatBits(0x3F800000).utf8("x");   // 1: 1.0f, 2: "x"
    const std::vector<std::uint8_t> bytes = withEmptyBody(b);
    ParsedClass early(bytes);
    ClassBuilder currentBytes;
    currentBytes.u4(0xCAFEBABE).u2(0).u2(61).u2(3).floatBits(0x3F800000).utf8("x");
    ParsedClass current(withEmptyBody(currentBytes), Reading::Current);

    EXPECT_EQ(early.at(1).getFloat(), "1.000000");
    EXPECT_EQ(current.at(1).getFloat(), "1.0");
    LookupSite site(&early.classFile.constant_pool, 0x10, 2, "a Class entry");
    EXPECT_EQ(current.at(2).getClassName(), mark);
    EXPECT_EQ(early.at(2).getClassName(), mark);
    EXPECT_EQ(early.at(1).getClassName(), mark);
    EXPECT_EQ(current.console(), "a lookup found no entry that answers getClassName; shown as ? <--\n");
    EXPECT_EQ(early.console(), lookupReport("getClassName", lowerHex(bytes.size())));
}
