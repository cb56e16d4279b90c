#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/ParsedClass.h"

// Indexes at or beyond the pool count, wherever the class page looks them
// up, are answered like an empty entry: the marker, and one report.
TEST(IndexComments, IndexesBeyondThePoolGetTheMarker)
{
    ClassBuilder b;
    b.header(2).utf8("x");
    b.classInfo(0, 2, 0xFFFF).u2(1).u2(0x0100);
    b.u2(1).member(0, 2, 0xFFFF, 0);
    b.u2(0).u2(0);
    struct Style {
        bool braced;
        std::vector<std::string> lines;
    };
    const Style styles[] = {
        {true,
         {"    this_class            0x0002            // ? <--\n",
          "    super_class           0xFFFF            // ? <--\n",
          "        { 0x0100 },                         // ? <--\n",
          "          name_index      0x0002            // ? <--\n",
          "          signature_index 0xFFFF            // ? <--\n"}},
        {false,
         {"    this_class            0x0002            // ? <--\n",
          "    super_class           0xFFFF            // ? <--\n",
          "    interface [0x0000]    0x0100            // ? <--\n",
          "    name_index            0x0002            ? <--\n",
          "    signature_index       0xFFFF            ? <--\n"}},
    };
    for (const Style& style : styles) {
        SCOPED_TRACE(style.braced ? "braced" : "flat");
        MemoryRun run = runInMemory(b.bytes(), style.braced);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.console, lookupReport("getVirtualConstant", lowerHex(b.size())));
        for (const std::string& line : style.lines)
            EXPECT_NE(run.listing.find(line), std::string::npos) << line;
    }
}

// An attribute whose labels reach the value and comment columns: each is
// followed by exactly one space. Thirteen Code attributes around it put it
// at indent 30 in the flat style.
TEST(AttributeLines, DeepLabelsGetOneSpace)
{
    ClassBuilder inner;
    inner.attribute(4, {0x01});
    for (int level = 0; level < 13; ++level) {
        ClassBuilder code;
        code.attribute(1, ClassBuilder().u2(1).u2(1).u4(0).u2(0).u2(1).raw(inner.bytes()).bytes());
        inner = code;
    }
    ClassBuilder b;
    b.header(5).utf8("Code").utf8("m").utf8("()V").utf8("Tag").classInfo(0, 0, 0).u2(0).u2(0).u2(1);
    b.member(0, 2, 3, 1).raw(inner.bytes()).u2(0);
    MemoryRun run = runInMemory(b.bytes(), false);
    EXPECT_EQ(run.status, 0);
    const std::string indent(30, ' ');
    const std::string lines = "\n" + indent + "attribute_name 0x0004 // - Generic attribute: 'Tag' -\n" + indent +
                              "attribute_length 0x00000001\n" + indent + "01\n";
    EXPECT_NE(run.listing.find(lines), std::string::npos) << run.listing;
}
