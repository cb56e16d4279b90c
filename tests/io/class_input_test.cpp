#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "driver/Driver.h"
#include "io/ClassInput.h"
#include "io/Failure.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"

namespace {
// Installs bytes as the input for one test and leaves the reader empty after it.
class InputFromBytes : public ::testing::Test {
protected:
    void use(std::vector<std::uint8_t> bytes)
    {
        data_ = std::move(bytes);
        ClassInput::setMemory(data_.data(), data_.size());
    }
    void TearDown() override { ClassInput::reset(); }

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

private:
    std::vector<std::uint8_t> data_;
};
}

TEST_F(InputFromBytes, ValuesAreBigEndian)
{
    use({0xCA, 0xFE, 0xBA, 0xBE, 0x12, 0x34, 0x80});
    EXPECT_EQ(ClassInput::readU4(), 0xCAFEBABEu);
    EXPECT_EQ(ClassInput::readU2(), 0x1234u);
    EXPECT_EQ(ClassInput::readU1(), 0x80u);
    EXPECT_EQ(ClassInput::bytesRead(), 7u);
}

TEST_F(InputFromBytes, FirstReadThatMeetsTheEndFailsAndIsNotCounted)
{
    use({0x01, 0xFF});
    EXPECT_EQ(ClassInput::readU1(), 0x01u);
    EXPECT_EQ(ClassInput::readU1(), 0xFFu);   // a real 0xFF byte
    EXPECT_EQ(failureOf([] { ClassInput::readU1(); }), "reached EOF");
    EXPECT_EQ(ClassInput::bytesRead(), 2u);
    // The end stays reached.
    EXPECT_EQ(failureOf([] { ClassInput::readU1(); }), "reached EOF");
    EXPECT_EQ(ClassInput::bytesRead(), 2u);
}

TEST_F(InputFromBytes, EmptyInputFailsOnTheFirstRead)
{
    use({});
    EXPECT_EQ(failureOf([] { ClassInput::readU4(); }), "reached EOF");
    EXPECT_EQ(ClassInput::bytesRead(), 0u);
    EXPECT_TRUE(ClassInput::atEnd());
}

TEST_F(InputFromBytes, WiderReadsWithTooFewBytesFail)
{
    use({0x12});
    EXPECT_EQ(failureOf([] { ClassInput::readU2(); }), "reached EOF");
    EXPECT_EQ(ClassInput::bytesRead(), 1u);

    use({0x12, 0x34, 0x56});
    EXPECT_EQ(failureOf([] { ClassInput::readU4(); }), "reached EOF");
    EXPECT_EQ(ClassInput::bytesRead(), 3u);
}

TEST_F(InputFromBytes, AtEndConsumesOneByteAndCountsNothing)
{
    use({0x01, 0x02, 0x03});
    EXPECT_EQ(ClassInput::readU1(), 0x01u);
    EXPECT_FALSE(ClassInput::atEnd());   // takes 0x02
    EXPECT_EQ(ClassInput::readU1(), 0x03u);
    EXPECT_EQ(ClassInput::bytesRead(), 2u);
    EXPECT_TRUE(ClassInput::atEnd());
}

TEST_F(InputFromBytes, RunOfBytesIsReadWhole)
{
    use({0x00, 0x41, 0x00, 0x42, 0x43});
    std::vector<std::uint8_t> out;
    ClassInput::readBytes(4, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x00, 0x41, 0x00, 0x42}));
    EXPECT_EQ(ClassInput::bytesRead(), 4u);
    ClassInput::readBytes(0, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ClassInput::readU1(), 0x43u);
}

TEST_F(InputFromBytes, RunLongerThanTheInputFailsWithoutTakingMemory)
{
    use({0x01, 0x02, 0x03});
    std::vector<std::uint8_t> out;
    EXPECT_EQ(failureOf([&] { ClassInput::readBytes(0xFFFFFFFF, out); }), "reached EOF");
    EXPECT_LT(out.capacity(), 4096u);
    EXPECT_EQ(ClassInput::bytesRead(), 0u);

    use({0x01, 0x02, 0x03});
    EXPECT_EQ(failureOf([&] { ClassInput::readBytes(4, out); }), "reached EOF");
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
            ClassInput::setFile(file, bytes.size());
        else
            ClassInput::setFile(file);
        std::vector<std::uint8_t> out;
        ClassInput::readBytes(65535, out);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
        EXPECT_EQ(ClassInput::readU2(), bytes[65535] << 8 | bytes[65536]);
        EXPECT_EQ(ClassInput::bytesRead(), 65537u);
        EXPECT_EQ(failureOf([&] { ClassInput::readBytes(0xFFFFFFFF, out); }), "reached EOF");
        EXPECT_LT(out.capacity(), 1u << 20);
        ClassInput::reset();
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
