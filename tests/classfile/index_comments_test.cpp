#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ClassOutput.h"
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
// followed by exactly one space.
TEST(AttributeLines, DeepLabelsGetOneSpace)
{
    ClassBuilder b;
    b.header(2).utf8("Tag").classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(1).attribute(1, {0x01});
    ParsedClass parsed(b.bytes());
    std::string text;
    {
        OutputStream listing(&text);
        ClassOutput output(&listing);
        parsed.classFile.attributes.at(0)->print(30);
        listing.flush();
        ClassOutput::reset();
    }
    const std::string indent(30, ' ');
    EXPECT_EQ(text, indent + "attribute_name 0x0001 // - Generic attribute: 'Tag' -\n" + indent +
                        "attribute_length 0x00000001\n" + indent + "01\n");
}
