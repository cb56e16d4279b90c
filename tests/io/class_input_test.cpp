#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "io/ClassInput.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"

namespace {
// A reader over bytes installed for one test.
class InputFromBytes : public ::testing::Test {
protected:
    void use(std::vector<std::uint8_t> bytes)
    {
        data_ = std::move(bytes);
        in.setMemory(data_.data(), data_.size());
    }

    // The failure text a read raises, or "" when it raises none.
    template <class Read>
    static std::string failureOf(Read read)
    {
        try {
            read();
        } catch (const FailureMessage& failure) {
            return failure.text;
        }
        return "";
    }

    Console console;
    ClassInput in{console};

private:
    std::vector<std::uint8_t> data_;
};
}

TEST_F(InputFromBytes, ValuesAreBigEndian)
{
    use({0xCA, 0xFE, 0xBA, 0xBE, 0x12, 0x34, 0x80});
    EXPECT_EQ(in.readU4(), 0xCAFEBABEu);
    EXPECT_EQ(in.readU2(), 0x1234u);
    EXPECT_EQ(in.readU1(), 0x80u);
    EXPECT_EQ(in.bytesRead(), 7u);
}

TEST_F(InputFromBytes, FirstReadThatMeetsTheEndFailsAndIsNotCounted)
{
    use({0x01, 0xFF});
    EXPECT_EQ(in.readU1(), 0x01u);
    EXPECT_EQ(in.readU1(), 0xFFu);   // a real 0xFF byte
    EXPECT_EQ(failureOf([&] { in.readU1(); }), "reached EOF");
    EXPECT_EQ(in.bytesRead(), 2u);
    // The end stays reached.
    EXPECT_EQ(failureOf([&] { in.readU1(); }), "reached EOF");
    EXPECT_EQ(in.bytesRead(), 2u);
}

TEST_F(InputFromBytes, EmptyInputFailsOnTheFirstRead)
{
    use({});
    EXPECT_EQ(failureOf([&] { in.readU4(); }), "reached EOF");
    EXPECT_EQ(in.bytesRead(), 0u);
    EXPECT_TRUE(in.atEnd());
}

TEST_F(InputFromBytes, WiderReadsWithTooFewBytesFail)
{
    use({0x12});
    EXPECT_EQ(failureOf([&] { in.readU2(); }), "reached EOF");
    EXPECT_EQ(in.bytesRead(), 1u);

    use({0x12, 0x34, 0x56});
    EXPECT_EQ(failureOf([&] { in.readU4(); }), "reached EOF");
    EXPECT_EQ(in.bytesRead(), 3u);
}

TEST_F(InputFromBytes, AtEndConsumesOneByteAndCountsNothing)
{
    use({0x01, 0x02, 0x03});
    EXPECT_EQ(in.readU1(), 0x01u);
    EXPECT_FALSE(in.atEnd());   // takes 0x02
    EXPECT_EQ(in.readU1(), 0x03u);
    EXPECT_EQ(in.bytesRead(), 2u);
    EXPECT_TRUE(in.atEnd());
}

TEST_F(InputFromBytes, RunOfBytesIsReadWhole)
{
    use({0x00, 0x41, 0x00, 0x42, 0x43});
    std::vector<std::uint8_t> out;
    in.readBytes(4, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x00, 0x41, 0x00, 0x42}));
    EXPECT_EQ(in.bytesRead(), 4u);
    in.readBytes(0, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(in.readU1(), 0x43u);
}

TEST_F(InputFromBytes, RunLongerThanTheInputFailsWithoutTakingMemory)
{
    use({0x01, 0x02, 0x03});
    std::vector<std::uint8_t> out;
    EXPECT_EQ(failureOf([&] { in.readBytes(0xFFFFFFFF, out); }), "reached EOF");
    EXPECT_LT(out.capacity(), 4096u);
    EXPECT_EQ(in.bytesRead(), 0u);

    use({0x01, 0x02, 0x03});
    EXPECT_EQ(failureOf([&] { in.readBytes(4, out); }), "reached EOF");
}

namespace {
// A temporary file holding the bytes, rewound; closed by the test.
std::FILE* fileWith(const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}
}

// A file is read in chunks: values and runs that straddle a chunk boundary
// come out whole, and a file whose size is not known still never makes a
// run grow beyond the bytes really there.
TEST_F(InputFromBytes, FileInputAcrossChunks)
{
    std::vector<std::uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    for (bool sizeKnown : {true, false}) {
        SCOPED_TRACE(sizeKnown ? "size known" : "size unknown");
        std::FILE* file = fileWith(bytes);
        if (sizeKnown)
            in.setFile(file, bytes.size());
        else
            in.setFile(file);
        std::vector<std::uint8_t> out;
        in.readBytes(65535, out);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
        EXPECT_EQ(in.readU2(), bytes[65535] << 8 | bytes[65536]);
        EXPECT_EQ(in.bytesRead(), 65537u);
        EXPECT_EQ(failureOf([&] { in.readBytes(0xFFFFFFFF, out); }), "reached EOF");
        EXPECT_LT(out.capacity(), 1u << 20);
        in.reset();
        std::fclose(file);
    }
}

// Whole runs: input that ends where more is due never lists, never writes a
// byte it lacks, and never counts as read to the end.
TEST(TruncatedInput, EndsTheParseWithReachedEof)
{
    ClassBuilder whole;
    whole.header(3).utf8("Hi").classRef(1).classInfo(0, 2, 0).u2(0).u2(0).u2(0).u2(0);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty input", {}},
        {"ends where a pool tag is due", whole.prefix(10)},
        {"ends inside a Utf8 body", whole.prefix(14)},
        {"last byte missing", whole.prefix(whole.size() - 1)},
        {"Utf8 length beyond the input", ClassBuilder().header(2).u1(1).u2(0xFFFF).text("abc").bytes()},
        {"attribute length beyond the input",
         ClassBuilder().header(2).utf8("X").classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(1).u2(1).u4(0xFFFFFFF0).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRun run = runInMemory(c.bytes, true);
        EXPECT_EQ(run.console, "Error while parsing: reached EOF");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.listing, "");
        EXPECT_EQ(run.code, "");
    }
}

TEST(TruncatedInput, TrailingByteIsNotFullyRead)
{
    ClassBuilder b = emptyClass();
    b.u1(0x00);
    MemoryRun run = runInMemory(b.bytes(), true);
    EXPECT_EQ(run.console, "Error: full file not read\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.code, bytesAsString(emptyClass().bytes()));
}

namespace {
// The room for readInPlace, which a window never asks for.
std::uint8_t* noRoom()
{
    ADD_FAILURE() << "room made for bytes that are in place";
    static std::uint8_t scratch[16];
    return scratch;
}
}

// A window over a body already read: reads come from the body, offsets go
// on counting the input, and the reader it was made from is left where it
// was, on a file read in chunks as on memory; the window reads the same way.
TEST_F(InputFromBytes, WindowReadsTheBodyAndLeavesTheReader)
{
    const std::vector<std::uint8_t> bytes = {0x00, 0x04, 0xA1, 0xA2, 0xA3, 0xA4, 0x12, 0x34};
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        std::FILE* file = fromFile ? fileWith(bytes) : nullptr;
        ClassInput reader(console, Reading::Current);
        if (fromFile)
            reader.setFile(file, bytes.size());
        else
            reader.setMemory(bytes.data(), bytes.size());
        const std::uint16_t length = reader.readU2();
        std::vector<std::uint8_t> body;
        reader.readBytes(length, body);
        {
            ClassInput window = reader.window(body, 2);
            EXPECT_TRUE(window.inWindow());
            EXPECT_TRUE(window.current());
            EXPECT_EQ(window.knownToHold(), 4u);
            EXPECT_EQ(window.countThatFits(1000, 2), 2u);
            EXPECT_EQ(window.readU1(), 0xA1u);
            EXPECT_EQ(window.bytesRead(), 3u);
            EXPECT_FALSE(window.usedUp());
            // Bytes read in place point into the body; nothing is made.
            const std::uint8_t* rest = window.readInPlace(3, noRoom);
            EXPECT_EQ(rest, body.data() + 1);
            EXPECT_TRUE(window.usedUp());
            EXPECT_EQ(window.bytesRead(), 6u);
            EXPECT_EQ(reader.bytesRead(), 6u);
        }
        EXPECT_FALSE(reader.inWindow());
        EXPECT_EQ(reader.bytesRead(), 6u);
        EXPECT_EQ(reader.readU2(), 0x1234u);
        EXPECT_EQ(failureOf([&] { reader.readU1(); }), "reached EOF");
        reader.reset();
        if (file)
            std::fclose(file);
    }
}

// A read past the window's end, of any width, raises PastWindow rather than
// "reached EOF"; the reader outside is untouched and reads on.
TEST_F(InputFromBytes, ReadPastTheWindowRaisesItsOwnError)
{
    const std::vector<std::uint8_t> body = {0x01, 0x02, 0x03};
    using Read = void (*)(ClassInput&);
    const Read reads[] = {
        [](ClassInput& window) { window.readU4(); },
        [](ClassInput& window) {
            window.readU2();
            window.readU2();
        },
        [](ClassInput& window) { std::vector<std::uint8_t> out; window.readBytes(4, out); },
        [](ClassInput& window) { std::uint8_t out[4]; window.readInto(out, 4); },
        [](ClassInput& window) { window.readInPlace(0xFFFFFFFF, noRoom); },
    };
    for (Read read : reads) {
        use({0xAA, 0xBB});
        bool past = false;
        try {
            ClassInput window = in.window(body, 100);
            read(window);
        } catch (const ClassInput::PastWindow&) {
            past = true;
        }
        EXPECT_TRUE(past);
        EXPECT_FALSE(in.inWindow());
        EXPECT_FALSE(in.endReached());
        EXPECT_EQ(in.bytesRead(), 0u);
        EXPECT_EQ(in.readU2(), 0xAABBu);
    }
}

// Windows nest: an inner one over part of the outer body ends at its own
// end, and the outer one goes on after it; the end of the input stays
// "reached EOF" once all windows are gone, even when one was left by a throw.
TEST_F(InputFromBytes, NestedWindows)
{
    use({0x7F});
    const std::vector<std::uint8_t> outer = {0x00, 0x02, 0xB1, 0xB2, 0xC1};
    {
        ClassInput outerWindow = in.window(outer, 10);
        EXPECT_EQ(outerWindow.readU2(), 2u);
        const std::uint8_t* inner = outerWindow.readInPlace(2, noRoom);
        {
            ClassInput innerWindow = outerWindow.window({inner, 2}, 12);
            EXPECT_EQ(innerWindow.readU1(), 0xB1u);
            EXPECT_EQ(innerWindow.bytesRead(), 13u);
            EXPECT_THROW(innerWindow.readU2(), ClassInput::PastWindow);
        }
        EXPECT_TRUE(outerWindow.inWindow());
        EXPECT_EQ(outerWindow.bytesRead(), 14u);
        EXPECT_EQ(outerWindow.readU1(), 0xC1u);
        EXPECT_TRUE(outerWindow.usedUp());
        EXPECT_THROW(outerWindow.readU1(), ClassInput::PastWindow);
    }
    EXPECT_EQ(in.readU1(), 0x7Fu);
    EXPECT_EQ(failureOf([&] { in.readU1(); }), "reached EOF");
}
