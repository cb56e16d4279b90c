/*
 * Checks the text and column count that a ClassOutput produces, the bytes a CodeSink writes, and
 * the moment at which console texts join a listing they share. The fixture sends listing and code
 * to separate strings in memory, and GoogleTest builds a fresh fixture for each test. Tests write
 * through the ClassOutput, or through a ListingLine opened on it, and read the result back with a
 * call that also empties the listing string, so a comparison covers just what was written since
 * the previous read. The column carries over between table cases, so each case first starts a line
 * and discards its text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Console.h"
#include "io/OutputStream.h"

using CO = ClassOutput;

namespace {
// Listing and code file kept in memory for one test.
class OutputToMemory : public ::testing::Test {
protected:
    // Flushes first so that text still held by the stream reaches the string. Taking the text
    // empties the string: a second call with no write in between returns an empty one.
    std::string listing()
    {
        listing_.flush();
        std::string text = listingText_;
        listingText_.clear();
        return text;
    }
    OutputStream& listingStream() { return listing_; }
    OutputStream& codeStream() { return code_; }
    // Unlike listing(), this leaves the string as it is, so a later call returns the code from the
    // start again.
    std::string code()
    {
        code_.flush();
        return codeText_;
    }

private:
    // The strings stand before the streams that point to them: members are destroyed in reverse
    // order, so each string outlives its stream.
    std::string listingText_;
    std::string codeText_;
    OutputStream listing_{&listingText_};
    OutputStream code_{&codeText_};

protected:
    Console console;
    // Declared last because it is built from the listing stream and the console above.
    ClassOutput out{listing_, {}, console};
};

// One call and the text it must write; the length of that text is also the column expected
// afterwards.
struct PrintCase {
    const char* what;
    std::function<void(ClassOutput&)> print;
    std::string text;
};
}

TEST_F(OutputToMemory, PrimitivesWriteTheirFormatAndCountTheColumn)
{
    // Floats and doubles go in as their bit patterns, and a 64-bit value as two words with the
    // high one first: printHex64(1, 2) gives 0x0000000100000002.
    const PrintCase cases[] = {
        {"printDec8 is unsigned", [](CO& out) { out.printDec8(0xFF); }, "255"},
        {"printDec16 is unsigned", [](CO& out) { out.printDec16(0xFFFF); }, "65535"},
        {"printDec32 is signed", [](CO& out) { out.printDec32(0xFFFFFFFF); }, "-1"},
        {"printDec32 of the smallest int", [](CO& out) { out.printDec32(0x80000000); }, "-2147483648"},
        {"printHex8", [](CO& out) { out.printHex8(0x0A); }, "0x0A"},
        {"printHex16", [](CO& out) { out.printHex16(0xBEEF); }, "0xBEEF"},
        {"printHex32", [](CO& out) { out.printHex32(0xFFFFFFFF); }, "0xFFFFFFFF"},
        {"printRawHex8", [](CO& out) { out.printRawHex8(0x05); }, "05"},
        {"printRawHex16", [](CO& out) { out.printRawHex16(0x00AB); }, "00AB"},
        {"printRawHex32", [](CO& out) { out.printRawHex32(0x1); }, "00000001"},
        {"printHex64", [](CO& out) { out.printHex64(1, 2); }, "0x0000000100000002"},
        {"printFloat of 1.5", [](CO& out) { out.printFloat(0x3FC00000); }, "1.500000"},
        {"printFloat of -0.0", [](CO& out) { out.printFloat(0x80000000); }, "-0.000000"},
        {"printFloat of the largest float",
         [](CO& out) { out.printFloat(0x7F7FFFFF); },
         "340282346638528859811704183484516925440.000000"},
        {"printDouble of 1.5", [](CO& out) { out.printDouble(0x3FF80000, 0); }, "1.500000"},
        {"printDouble of 1e300 is whole", [](CO& out) { out.printDouble(0x7E37E43C, 0x8800759C); },
         "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
         "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
         "5323497079994508111903896764088007465274278014249457925878882005684283811566947219638686545940054016"
         "0.000000"},
        {"printFloat of infinity", [](CO& out) { out.printFloat(0x7F800000); }, "inf"},
        {"printDouble of minus infinity", [](CO& out) { out.printDouble(0xFFF00000, 0); }, "-inf"},
        {"printFloat of NaN", [](CO& out) { out.printFloat(0x7FC00000); }, "nan"},
        {"printDouble of a negative NaN", [](CO& out) { out.printDouble(0xFFF80000, 0); }, "-nan"},
        {"printString counts a line feed like any character", [](CO& out) { out.printString("a\nb"); }, "a\nb"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.what);
        out.newLine();
        // Drops the line feed just written, which would otherwise stand before the text of this
        // case.
        listing();
        c.print(out);
        // Only newLine() takes the column back to 0; the line feed inside "a\nb" counts as one
        // character, so the column there is 3.
        EXPECT_EQ(out.column(), static_cast<std::int64_t>(c.text.size()));
        EXPECT_EQ(listing(), c.text);
    }
}

TEST_F(OutputToMemory, PadToWritesAtLeastOneSpace)
{
    // The spaces expected are the larger of 1 and target - from: column 10 to 44 takes 34, while
    // column 30 to 26 still takes 1.
    struct Case {
        int from;
        int target;
        int spaces;
    };
    const Case cases[] = {
        {0, 26, 26}, {25, 26, 1}, {26, 26, 1}, {30, 26, 1}, {3, 4, 1}, {43, 44, 1}, {44, 44, 1}, {10, 44, 34},
        {0, 70, 70}, {1, 300, 299},   // deep nesting: padding longer than any fixed block of spaces
    };
    // The plain writes, a listing line and a piece of one pad alike; the
    // line and the piece count on from the column the plain writes reached.
    enum class Writer { Plain, Line, Piece };
    for (const Writer writer : {Writer::Plain, Writer::Line, Writer::Piece}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "writer " << static_cast<int>(writer) << ": padTo(" << c.target
                                            << ") at column " << c.from);
            out.newLine();
            listing();
            out.printString(std::string(static_cast<std::size_t>(c.from), 'x'));
            if (writer == Writer::Plain) {
                out.padTo(c.target);
            } else {
                // Opened after the x's are written, so its column has to start at c.from and not
                // at 0.
                ListingLine line(out);
                if (writer == Writer::Line) {
                    line.padTo(c.target);
                } else {
                    // Room for the whole pad: no case in the table expects more spaces than its
                    // target.
                    LinePiece piece = line.piece(static_cast<std::size_t>(c.target) + LinePiece::padRun);
                    piece.padTo(c.target);
                    // A piece counts columns from the start of the listing line, not from its own
                    // start.
                    EXPECT_EQ(piece.column(), c.from + c.spaces);
                    line.keep(piece);
                }
                EXPECT_EQ(line.column(), c.from + c.spaces);
            }
            EXPECT_EQ(listing(), std::string(static_cast<std::size_t>(c.from), 'x') +
                                     std::string(static_cast<std::size_t>(c.spaces), ' '));
            // Read after the ListingLine has gone out of scope: the column it reached must have
            // come back to the ClassOutput.
            EXPECT_EQ(out.column(), c.from + c.spaces);
        }
    }
}

TEST_F(OutputToMemory, NewLineResetsTheColumn)
{
    out.printString("ab");
    out.newLine();
    EXPECT_EQ(out.column(), 0);
    // A second newLine() on an empty line still writes a line feed, hence the two in the expected
    // text.
    out.newLine();
    EXPECT_EQ(out.column(), 0);
    out.padTo(4);
    out.printString("x");
    EXPECT_EQ(listing(), "ab\n\n    x");
}

TEST_F(OutputToMemory, CodeSideIsBigEndianAndCutToWidth)
{
    CodeSink sink(codeStream(), console);
    sink.writeU4(0xCAFEBABE);
    sink.writeU2(0x12345678);   // only the low 16 bits
    sink.writeU1(0x1FF);        // only the low 8 bits
    sink.writeBytes({0x00, 0x01});
    // The length 9 is given because the bytes include a zero, at which a plain literal would end.
    EXPECT_EQ(code(), std::string("\xCA\xFE\xBA\xBE\x56\x78\xFF\x00\x01", 9));
    EXPECT_EQ(listing(), "");
}

// A console that shares the listing's stream waits for the end of a line
// under way, written by the plain writes or by a ListingLine, or for the
// release that ends a phase.
TEST_F(OutputToMemory, ConsoleTextsWaitForTheEndOfTheLine)
{
    console.setStream(&listingStream());
    // No line is under way yet, so this text is written before "ab".
    console.write("at once\n");
    out.printString("ab");
    console.write("R1\n");
    out.newLine();
    {
        ListingLine line(out);
        line.text("cd");
        console.write("R2\n");
        line.newLine();
        // A piece kept within a line lets the texts wait on; one that ends
        // the line lets them follow.
        LinePiece piece = line.piece(16);
        piece.text("gh");
        // The piece is kept without a line end, so R3 has to wait through "gh" and "ij" until the
        // second piece, which ends the line, is kept.
        console.write("R3\n");
        line.keep(piece);
        piece = line.piece(16);
        piece.text("ij");
        piece.newLine();
        line.keep(piece);
        line.text("ef");
        // No line end follows "ef", and the end of the ListingLine's scope does not count as one,
        // so R4 is still absent from the first listing read below.
        console.write("R4\n");
    }
    EXPECT_EQ(listing(), "at once\nab\nR1\ncd\nR2\nghij\nR3\nef");
    out.releaseConsole();
    EXPECT_EQ(listing(), "R4\n");
}
