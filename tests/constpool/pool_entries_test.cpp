#include <gtest/gtest.h>

#include <functional>

#include "classfile/PoolWalk.h"
#include "constpool/PoolEntries.h"
#include "io/ClassInput.h"
#include "io/CodeSink.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/OutputStream.h"
#include "support/Files.h"
#include "support/ParsedClass.h"

namespace {
// One entry of every tag 1 to 12, a double in the last slot.
ClassBuilder everyTag()
{
    ClassBuilder b;
    // Fourteen entries fill sixteen slots, since the long and the double take two each; the count
    // is one more than the last index, hence 17.
    b.header(17)
        .utf8("a/B")                  // 1
        .unicode("uni")               // 2
        .integer(0xFFFFFFFF)          // 3
        .floatBits(0x3FC00000)        // 4
        .longValue(1, 0)              // 5, 6
        .classRef(1)                  // 7
        .string(1)                    // 8
        .fieldRef(7, 12)              // 9
        .methodRef(7, 12)             // 10
        .interfaceMethodRef(7, 12)    // 11
        .nameAndType(13, 14)          // 12
        .utf8("m")                    // 13
        .utf8("()V")                  // 14
        .doubleBits(0x3FF80000, 0);   // 15, 16
    return b;
}
}

TEST(PoolEntries, EveryTagIsReadIntoItsSlotAndWrittenBack)
{
    ClassBuilder b = everyTag();
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    {
        ParsedClass parsed(bytes);
        const auto& pool = parsed.classFile.constant_pool;
        ASSERT_EQ(pool.size(), 17u);
        // Slot 0 and the second slots of the long (6) and the double (16) show tag 0. The double
        // stands at 15, after the extra texts at 13 and 14, so tag 6 comes out of sequence.
        const int tags[] = {0, 1, 2, 3, 4, 5, 0, 7, 8, 9, 10, 11, 12, 1, 1, 6, 0};
        for (std::size_t i = 0; i < pool.size(); ++i) {
            // Slots without an entry must hold an object too. This has to be a fatal assertion, as
            // the next line dereferences the pointer.
            ASSERT_TRUE(pool[i]) << "slot " << i;
            EXPECT_EQ(pool[i]->getTag(), tags[i]) << "slot " << i;
        }
    }
    MemoryRun run = runInMemory(bytes, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.code, bytesAsString(bytes));
}

TEST(PoolEntries, LongOrDoubleInTheLastSlotEndsThePool)
{
    for (std::uint8_t tag : {5, 6}) {
        ClassBuilder b;
        b.header(3).integer(7).u1(tag).u4(0x11223344).u4(0x55667788);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        {
            ParsedClass parsed(bytes);
            ASSERT_EQ(parsed.classFile.constant_pool.size(), 3u);
            EXPECT_EQ(parsed.at(2).getTag(), tag);
            EXPECT_EQ(parsed.classFile.accessFlags(), 0u);   // the body is read right after it
        }
        for (bool braced : {true, false}) {
            MemoryRun run = runInMemory(bytes, braced);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.code, bytesAsString(bytes));
        }
    }
}

TEST(PoolEntries, TagZeroIsReadAsUtf8AndWrittenBackAsTagOne)
{
    ClassBuilder b;
    b.header(2).u1(0).u2(2).text("ok");
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    {
        ParsedClass parsed(bytes);
        EXPECT_EQ(parsed.at(1).getTag(), 1);
        EXPECT_EQ(parsed.at(1).getUtf8(), "ok");
    }
    MemoryRun run = runInMemory(bytes, true);
    EXPECT_EQ(run.status, 0);
    std::vector<std::uint8_t> expected = bytes;
    // Magic (4 bytes), the two version numbers (2 each) and the pool count (2) fill offsets 0 to
    // 9, so offset 10 is the tag of entry 1, the one byte that may differ.
    expected[10] = 1;
    EXPECT_EQ(run.code, bytesAsString(expected));
}

TEST(PoolEntries, Utf8AndUnicodeKeepEveryByte)
{
    ClassBuilder b;
    // The explicit length of 5 keeps the zero byte and the "cd" after it; a plain literal would
    // end at "ab".
    b.header(4).utf8("").utf8(std::string("ab\0cd", 5)).unicode("12345");
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    {
        ParsedClass parsed(bytes);
        EXPECT_EQ(parsed.at(1).getUtf8(), "");
        // The lookup stops at the zero byte, so only the comparison of the written bytes below
        // shows that "cd" was kept.
        EXPECT_EQ(parsed.at(2).getUtf8(), "ab");
        EXPECT_EQ(parsed.at(3).getUnicode(), "12345");
        EXPECT_EQ(parsed.console(), "");
    }
    MemoryRun run = runInMemory(bytes, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.code, bytesAsString(bytes));
}

TEST(PoolEntries, PoolCountZeroOrOneHoldsOnlySlotZero)
{
    for (std::uint16_t count : {0, 1}) {
        ClassBuilder b;
        b.header(count);
        std::vector<std::uint8_t> bytes = withEmptyBody(b);
        // Ten bytes of header up to the pool count, then seven empty two-byte fields of the body.
        ASSERT_EQ(bytes.size(), 24u);
        {
            ParsedClass parsed(bytes);
            ASSERT_EQ(parsed.classFile.constant_pool.size(), 1u);
            EXPECT_EQ(parsed.at(0).getTag(), 0);
        }
        MemoryRun run = runInMemory(bytes, true);
        EXPECT_EQ(run.status, 0);
        // The count written must be the one read: with count 0 the vector still has one slot, so
        // its size would give 1.
        EXPECT_EQ(run.code, bytesAsString(bytes));
    }
}

TEST(PoolEntries, IllegalTagStopsTheRun)
{
    ClassBuilder first;
    first.header(2).u1(13);
    ClassBuilder afterTen;   // ten integers, then tag 0xAB at index 11
    afterTen.header(13);
    for (int i = 0; i < 10; ++i)
        afterTen.integer(static_cast<std::uint32_t>(i));
    afterTen.u1(0xAB);
    ClassBuilder highest;
    highest.header(3).utf8("A").u1(0xFF);

    // Numbers are in hex, and the address is the offset just past the bad tag. For the second case
    // that is 10 header bytes, ten integers of 5 bytes each and the tag: 61, or 3d.
    struct {
        const char* what;
        ClassBuilder& pool;
        const char* lines;
    } cases[] = {
        {"tag 13 at index 1", first, "address b - tag d - index 1\n"},
        {"tag ab at index 11", afterTen, "address 3d - tag ab - index b\n"},
        {"tag ff at index 2", highest, "address f - tag ff - index 2\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = withEmptyBody(c.pool);
        for (bool braced : {true, false}) {
            MemoryRun run = runInMemory(bytes, braced);
            EXPECT_EQ(run.console, std::string("ClassFile::readConstantPool - illegal case\n") + c.lines);
            EXPECT_EQ(run.status, 1);
            // Nothing may be listed or written, not even the entries read before the bad tag.
            EXPECT_EQ(run.listing, "");
            EXPECT_EQ(run.code, "");
        }
    }
}

TEST(PoolEntries, TextsOfEverySizeStayWholeWhenLaterTextsAreRead)
{
    // Lengths around the byte store's block sizes, a long one among short
    // ones, and texts that fill a block to its last byte: each entry must
    // still hold its own bytes once every later entry has been read.
    const std::size_t lengths[] = {0,    1,    4095, 4096, 4097, 1,     8191, 8192, 65535,
                                   7,    0,    65535, 1 << 15, 3, 65534, 4096, 12288, 2};
    ClassBuilder b;
    b.header(static_cast<std::uint16_t>(std::size(lengths) + 1));
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        // Each text starts seven letters further on than the one before (A, H, O and so on), so no
        // two of the eighteen start alike and bytes taken from another entry show up. No text has
        // a zero byte, which would cut the lookup short.
        std::string text(lengths[i], '\0');
        for (std::size_t j = 0; j < text.size(); ++j)
            text[j] = static_cast<char>('A' + (i * 7 + j) % 26);
        texts.push_back(text);
        b.utf8(text);
    }
    std::vector<std::uint8_t> bytes = withEmptyBody(b);
    {
        ParsedClass parsed(bytes);
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(parsed.at(static_cast<std::uint32_t>(i + 1)).getUtf8(), texts[i]) << "entry " << i + 1;
    }
    MemoryRun run = runInMemory(bytes, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.code, bytesAsString(bytes));
}

// The empty entry, which the pool loops never read or write back, and the
// base's scan stop the run with their internal error and status 1.
TEST(PoolEntries, BaseOperationsStopWithTheirInternalError)
{
    std::string consoleText;
    OutputStream stream(&consoleText);
    Console console(&stream);
    ConstantPool base;
    ClassInput in(console);
    std::string codeText;
    OutputStream codeStream(&codeText);
    CodeSink sink(codeStream, console);
    const struct {
        const char* text;
        std::function<void()> ask;
    } cases[] = {
        {"ConstantPool::read - internal error\n", [&] { pool_walk::readEntry(in, base, 0); }},
        {"ConstantPool::scan - internal error\n", [&] { base.scan(console); }},
        {"ConstantPool::dump - internal error\n", [&] { pool_walk::writeEntry(sink, base); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        consoleText.clear();
        try {
            c.ask();
            ADD_FAILURE() << "no stop";
        } catch (const FatalStop& stop) {
            EXPECT_EQ(stop.status, 1);
        }
        stream.flush();
        EXPECT_EQ(consoleText, c.text);
    }
}
