#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ListingText.h"
#include "support/ParsedClass.h"

// Whole listings of small hand-built classes, in both styles. Together they
// show every block of the class page and every kind of pool entry.

namespace {
// Runs one class in one style and checks all four results. The status must be 0 even when a
// console report is expected, and the code that comes back must equal the input byte for byte, so
// this helper suits only classes that survive the round trip unchanged. Leaving out the last
// argument demands an empty console.
void expectListing(const std::vector<std::uint8_t>& bytes, bool braced, const std::string& expected,
                   const std::string& console = "")
{
    // Failures below are reported at lines of this helper, which both styles share; the trace
    // tells which style was running.
    SCOPED_TRACE(braced ? "braced" : "flat");
    MemoryRun run = runInMemory(bytes, braced);
    // EXPECT rather than ASSERT, so that one run shows every result that differs.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.listing, expected);
    EXPECT_EQ(run.console, console);
    EXPECT_EQ(run.code, bytesAsString(bytes));
}

// Every pool entry kind: tag 0 read as Utf8, tag 2, a long with its second
// slot, and a double in the last slot. Class flags 0x0021; no superclass.
std::vector<std::uint8_t> poolZoo()
{
    // The numbers beside the calls are pool indexes, and the references are written with them, so
    // inserting an entry means renumbering the later ones and the arguments that point to them.
    // Several references point forward: the three member references name entry 13, which in turn
    // names 14 and 15.
    ClassBuilder b;
    // The count is one more than the highest index, because index 0 is not stored: slots 1 to 16
    // give 17. The long takes slots 6 and 7, so the class entry after it is number 8. Entry 2 is
    // written with u1, u2 and text to give it tag 0 with an ordinary length and text. The bit
    // patterns are chosen to be easy to recognise in the listing: 0xFFFFFFFF is -1, and both
    // 0x3FC00000 as a float and 0x3FF80000 with a zero low word as a double are 1.5.
    b.header(17)
        .utf8("Zoo")                  // 1
        .u1(0).u2(4).text("zero")     // 2, tag 0
        .unicode("uni")               // 3
        .integer(0xFFFFFFFF)          // 4
        .floatBits(0x3FC00000)        // 5
        .longValue(0, 1)              // 6, 7
        .classRef(1)                  // 8
        .string(2)                    // 9
        .fieldRef(8, 13)              // 10
        .methodRef(8, 13)             // 11
        .interfaceMethodRef(8, 13)    // 12
        .nameAndType(14, 15)          // 13
        .utf8("f")                    // 14
        .utf8("I")                    // 15
        .doubleBits(0x3FF80000, 0);   // 16, the last slot
    // this_class is entry 8, whose name is entry 1, "Zoo". The four zeros are the counts of
    // interfaces, fields, methods and class attributes, in file order.
    b.classInfo(0x0021, 8, 0).u2(0).u2(0).u2(0).u2(0);
    return b.bytes();
}

// In the braced style each pool entry has its index in a comment above it. No entry 0x0007 is
// listed, since that is the second slot of the long; the index goes from 6 to 8. Entry 2 appears
// as plain utf8 despite its tag 0. A superclass index of 0 gets no name and no comment marks. Some
// lines end in spaces, such as the one with "public special ", and these belong to the expected
// text, so an editor that trims line ends would make the test fail. Nothing can be annotated
// inside the literal for the same reason.
const char* const zooBraced = R"golden(
    magic                 0xCAFEBABE
    minor_version         3
    major_version         45

//////////////////////////////////////////////////////////////////////////
//  Constant Pool
//////////////////////////////////////////////////////////////////////////
    constant_pool [17] = 
      {
        // index: 0x0001
        {utf8             "Zoo"},

        // index: 0x0002
        {utf8             "zero"},

        // index: 0x0003
        {unicode          "uni"},

        // index: 0x0004
        {integer          -1},

        // index: 0x0005
        {float            1.500000},

        // index: 0x0006
        {long             0x0000000000000001},

        // index: 0x0008
        {class            0x0001},

        // index: 0x0009
        {string           0x0002},

        // index: 0x000A
        {fieldref         0x0008 /* class */
                          0x000D /* name and type */},

        // index: 0x000B
        {methodref        0x0008 /* class */
                          0x000D /* name and type */},

        // index: 0x000C
        {interfacemethodref 0x0008 /* class */
                          0x000D /* name and type */},

        // index: 0x000D
        {nameandtype      0x000E /* name */
                          0x000F /* signature */},

        // index: 0x000E
        {utf8             "f"},

        // index: 0x000F
        {utf8             "I"},

        // index: 0x0010
        {double           1.500000},
      }

//////////////////////////////////////////////////////////////////////////
    access_flags          0x0021            // public special 

//////////////////////////////////////////////////////////////////////////
    this_class            0x0008            // Class: Zoo

//////////////////////////////////////////////////////////////////////////
    super_class           0x0000            

//////////////////////////////////////////////////////////////////////////
//  Interfaces
//////////////////////////////////////////////////////////////////////////
    interfaces [0x0000] = 
      {
      }

//////////////////////////////////////////////////////////////////////////
//  Fields
//////////////////////////////////////////////////////////////////////////
    fields [0x0000] =
      {
      }

//////////////////////////////////////////////////////////////////////////
//  Methods
//////////////////////////////////////////////////////////////////////////
    methods [0x0000] =
      {
      }

//////////////////////////////////////////////////////////////////////////
//  Attributes for class
//////////////////////////////////////////////////////////////////////////
    attributes [0x0000] =
      {
      }
/* --- END --- */)golden";

// The flat style puts the pool index in front of each entry and gives the counts as separate
// values instead of array headings, followed by blank lines even when they are 0. The index 0x0007
// is skipped here too. The word interfacemethodref is wider than its column, so its first value
// moves to the right, while the second line keeps the usual position. As in the braced text,
// spaces at line ends and the number of blank lines are significant.
const char* const zooFlat = R"golden(
    magic                 0xCAFEBABE
    minor_version         3
    major_version         45

//////////////////////////////////////////////////////////////////////////
//  Constant Pool
//////////////////////////////////////////////////////////////////////////
    constant_pool_size    17
    [0x0001]  utf8        "Zoo"
    [0x0002]  utf8        "zero"
    [0x0003]  unicode     "uni"
    [0x0004]  integer     -1
    [0x0005]  float       1.500000
    [0x0006]  long        0x0000000000000001
    [0x0008]  class       0x0001
    [0x0009]  string      0x0002
    [0x000A]  fieldref    0x0008 /* class */
                          0x000D /* name and type */
    [0x000B]  methodref   0x0008 /* class */
                          0x000D /* name and type */
    [0x000C]  interfacemethodref 0x0008 /* class */
                          0x000D /* name and type */
    [0x000D]  nameandtype 0x000E /* name */
                          0x000F /* signature */
    [0x000E]  utf8        "f"
    [0x000F]  utf8        "I"
    [0x0010]  double      1.500000


//////////////////////////////////////////////////////////////////////////
    access_flags          0x0021            // public special 

//////////////////////////////////////////////////////////////////////////
    this_class            0x0008            // Class: Zoo

//////////////////////////////////////////////////////////////////////////
    super_class           0x0000            

//////////////////////////////////////////////////////////////////////////
//  Interfaces
//////////////////////////////////////////////////////////////////////////
    interfaces_count      0x0000


//////////////////////////////////////////////////////////////////////////
//  Fields
//////////////////////////////////////////////////////////////////////////
    fields_count          0x0000


//////////////////////////////////////////////////////////////////////////
//  Methods
//////////////////////////////////////////////////////////////////////////
    methods_count         0x0000


//////////////////////////////////////////////////////////////////////////
//  Attributes for class
//////////////////////////////////////////////////////////////////////////
    attributes_count      0x0000


/* --- END --- */)golden";
}

// This test makes its own checks instead of calling expectListing, which requires the written
// bytes to equal the input. Here they differ in exactly one byte.
TEST(ClassPageGolden, EveryPoolEntryKind)
{
    std::vector<std::uint8_t> bytes = poolZoo();
    // Tag 0 comes back as tag 1.
    MemoryRun run = runInMemory(bytes, true);
    std::vector<std::uint8_t> written = bytes;
    // The offset follows from the layout: magic, two version numbers and pool count take 4 + 2 + 2
    // + 2 = 10 bytes, and entry 1 takes a tag, a two-byte length and the three letters of "Zoo", 6
    // bytes. Entry 2 therefore starts at 16. A longer name in entry 1 would move it.
    written[16] = 1;   // the tag byte of entry 2
    EXPECT_EQ(run.code, bytesAsString(written));
    for (bool braced : {true, false}) {
        SCOPED_TRACE(braced ? "braced" : "flat");
        run = runInMemory(bytes, braced);
        EXPECT_EQ(run.status, 0);
        // Nothing is reported although super_class is 0: for that field an index of 0 means no
        // superclass and is not a failed lookup.
        EXPECT_EQ(run.console, "");
        EXPECT_EQ(run.listing, golden(braced ? zooBraced : zooFlat));
    }
}

namespace {
// Flags in both contexts, interfaces (one of index 0), and fields and methods
// with and without raw attributes (one of length 0).
std::vector<std::uint8_t> members()
{
    // Eleven entries, so the count is 12. Each class entry directly follows the name it refers to,
    // which makes the indexes 2, 4 and 6 the classes M, S and If. Fields and methods below use the
    // entries from 7 on.
    ClassBuilder b;
    b.header(12)
        .utf8("M").classRef(1)     // 1, 2
        .utf8("S").classRef(3)     // 3, 4
        .utf8("If").classRef(5)    // 5, 6
        .utf8("x")                 // 7
        .utf8("I")                 // 8
        .utf8("Tag")               // 9
        .utf8("run")               // 10
        .utf8("()V");              // 11
    // All sixteen flag bits are set, to show every class flag name at once. After the class and
    // its superclass come two interfaces: entry 6, and index 0, which names nothing and is listed
    // as "? <--".
    b.classInfo(0xFFFF, 2, 4).u2(2).u2(6).u2(0);
    b.u2(2);
    // 0x4000 has no name, so the listing shows the value with no words after it; 0x8000 in the
    // next field is shown as "unknown".
    b.member(0x4000, 7, 8, 0);
    // The last argument of member is the attribute count, and it must match the attribute calls
    // chained after it, or the bytes that follow would be read as something else.
    b.member(0x8000, 7, 8, 1).attribute(9, {0xCA, 0xFE});
    b.u2(2);
    // The same 0x0021 that is "public special" for the class of the pool test must read "public
    // synchronized" on a method. The empty attribute comes first, so that the listing must go on
    // correctly to the next one after reading no bytes.
    b.member(0x0021, 10, 11, 2).attribute(9, {}).attribute(9, {0xCA, 0xFE});
    // All bits again, now in the method context and without attributes, so the names can be
    // compared with those of the class flags.
    b.member(0xFFFF, 10, 11, 0);
    // The count of class attributes closes the file; leaving it out would end the input too early.
    b.u2(0);
    return b.bytes();
}

// Resolved names follow the indexes as comments. Fields are each followed by a blank line, methods
// are not, and the text keeps that difference. An attribute of length 0 still gets a line for its
// bytes, holding nothing but the indentation, and a dumped row such as "CA FE " ends in a space.
// For 0xFFFF the class line says "special" where the method line says "synchronized"; the other
// names agree.
const char* const membersBraced = R"golden(
    magic                 0xCAFEBABE
    minor_version         3
    major_version         45

//////////////////////////////////////////////////////////////////////////
//  Constant Pool
//////////////////////////////////////////////////////////////////////////
    constant_pool [12] = 
      {
        // index: 0x0001
        {utf8             "M"},

        // index: 0x0002
        {class            0x0001},

        // index: 0x0003
        {utf8             "S"},

        // index: 0x0004
        {class            0x0003},

        // index: 0x0005
        {utf8             "If"},

        // index: 0x0006
        {class            0x0005},

        // index: 0x0007
        {utf8             "x"},

        // index: 0x0008
        {utf8             "I"},

        // index: 0x0009
        {utf8             "Tag"},

        // index: 0x000A
        {utf8             "run"},

        // index: 0x000B
        {utf8             "()V"},
      }

//////////////////////////////////////////////////////////////////////////
    access_flags          0xFFFF            // public private protected static final special volatile transient native interface abstract unknown 

//////////////////////////////////////////////////////////////////////////
    this_class            0x0002            // Class: M

//////////////////////////////////////////////////////////////////////////
    super_class           0x0004            // Class: S

//////////////////////////////////////////////////////////////////////////
//  Interfaces
//////////////////////////////////////////////////////////////////////////
    interfaces [0x0002] = 
      {
        { 0x0006 },                         // Class: If
        { 0x0000 },                         // ? <--
      }

//////////////////////////////////////////////////////////////////////////
//  Fields
//////////////////////////////////////////////////////////////////////////
    fields [0x0002] =
      {
        {
          access_flags    0x4000            // 
          name_index      0x0007            // x
          signature_index 0x0008            // I
          attributes [0x0000] =
            {
            },
        },

        {
          access_flags    0x8000            // unknown 
          name_index      0x0007            // x
          signature_index 0x0008            // I
          attributes [0x0001] =
            {
              attribute_name 0x0009         // - Generic attribute: 'Tag' -
              attribute_length 0x00000002
              CA FE 
            },
        },

      }

//////////////////////////////////////////////////////////////////////////
//  Methods
//////////////////////////////////////////////////////////////////////////
    methods [0x0002] =
      {
        {
          access_flags    0x0021            // public synchronized 
          name_index      0x000A            // run
          signature_index 0x000B            // ()V
          attributes [0x0002] =
            {
              attribute_name 0x0009         // - Generic attribute: 'Tag' -
              attribute_length 0x00000000
              
              attribute_name 0x0009         // - Generic attribute: 'Tag' -
              attribute_length 0x00000002
              CA FE 
            },
        },
        {
          access_flags    0xFFFF            // public private protected static final synchronized volatile transient native interface abstract unknown 
          name_index      0x000A            // run
          signature_index 0x000B            // ()V
          attributes [0x0000] =
            {
            },
        },
      }

//////////////////////////////////////////////////////////////////////////
//  Attributes for class
//////////////////////////////////////////////////////////////////////////
    attributes [0x0000] =
      {
      }
/* --- END --- */)golden";

// Here names and flags of fields and methods stand without comment marks, while those of the
// class, the interfaces and the attributes have them. Attribute bytes are run together, "CAFE",
// instead of being separated by spaces. In an interface row the number in brackets is the position
// in the list and the second one is the pool index, so the failing row reads position 1, index 0.
// The line of bytes for the empty attribute again consists of indentation alone.
const char* const membersFlat = R"golden(
    magic                 0xCAFEBABE
    minor_version         3
    major_version         45

//////////////////////////////////////////////////////////////////////////
//  Constant Pool
//////////////////////////////////////////////////////////////////////////
    constant_pool_size    12
    [0x0001]  utf8        "M"
    [0x0002]  class       0x0001
    [0x0003]  utf8        "S"
    [0x0004]  class       0x0003
    [0x0005]  utf8        "If"
    [0x0006]  class       0x0005
    [0x0007]  utf8        "x"
    [0x0008]  utf8        "I"
    [0x0009]  utf8        "Tag"
    [0x000A]  utf8        "run"
    [0x000B]  utf8        "()V"


//////////////////////////////////////////////////////////////////////////
    access_flags          0xFFFF            // public private protected static final special volatile transient native interface abstract unknown 

//////////////////////////////////////////////////////////////////////////
    this_class            0x0002            // Class: M

//////////////////////////////////////////////////////////////////////////
    super_class           0x0004            // Class: S

//////////////////////////////////////////////////////////////////////////
//  Interfaces
//////////////////////////////////////////////////////////////////////////
    interfaces_count      0x0002
    interface [0x0000]    0x0006            // Class: If
    interface [0x0001]    0x0000            // ? <--


//////////////////////////////////////////////////////////////////////////
//  Fields
//////////////////////////////////////////////////////////////////////////
    fields_count          0x0002
    access_flags          0x4000            
    name_index            0x0007            x
    signature_index       0x0008            I
    attribute_count       0x0000


    access_flags          0x8000            unknown 
    name_index            0x0007            x
    signature_index       0x0008            I
    attribute_count       0x0001
    attribute_name        0x0009            // - Generic attribute: 'Tag' -
    attribute_length      0x00000002
    CAFE




//////////////////////////////////////////////////////////////////////////
//  Methods
//////////////////////////////////////////////////////////////////////////
    methods_count         0x0002
    access_flags          0x0021            public synchronized 
    name_index            0x000A            run
    signature_index       0x000B            ()V
    attribute_count       0x0002
    attribute_name        0x0009            // - Generic attribute: 'Tag' -
    attribute_length      0x00000000
    
    attribute_name        0x0009            // - Generic attribute: 'Tag' -
    attribute_length      0x00000002
    CAFE

    access_flags          0xFFFF            public private protected static final synchronized volatile transient native interface abstract unknown 
    name_index            0x000A            run
    signature_index       0x000B            ()V
    attribute_count       0x0000



//////////////////////////////////////////////////////////////////////////
//  Attributes for class
//////////////////////////////////////////////////////////////////////////
    attributes_count      0x0000


/* --- END --- */)golden";
}

// Covers the parts the pool test leaves empty, and a class that is listed with status 0 although
// one of its lookups fails.
TEST(ClassPageGolden, InterfacesFieldsAndMethods)
{
    std::vector<std::uint8_t> bytes = members();
    // The interface of index 0 is the one lookup that fails: reported once,
    // while listing, at the end of the input.
    const std::string report = lookupReport("getVirtualConstant", lowerHex(bytes.size()));
    // Both styles expect the same report, as the position in it depends on the input length and
    // not on the listing. expectListing also confirms that the bad interface index is written back
    // as 0.
    expectListing(bytes, true, golden(membersBraced), report);
    expectListing(bytes, false, golden(membersFlat), report);
}

namespace {
// No class flags, no class indexes, and several class attributes, one of
// length 0 and one whose name differs from "Code" only in case. A Utf8 with
// a double quote and a line feed is listed as it is.
std::vector<std::uint8_t> classAttributes()
{
    // Three entries and a count of 4. The third text holds a quote and a line feed as real
    // characters; the backslashes belong to the C++ literal only.
    ClassBuilder b;
    b.header(4).utf8("Tag").utf8("code").utf8("a\"b\nc");
    // Flags and both class indexes are 0, followed by empty lists of interfaces, fields and
    // methods, so that the attributes are the only part of the class with content.
    b.classInfo(0, 0, 0).u2(0).u2(0).u2(0);
    // The count of 3 must match the three calls. The first argument is the pool index of the name:
    // entry 1, "Tag", is used twice, which shows that a repeated name is listed each time. The
    // empty attribute stands between two others, and the last one has the bytes 0x00, 0x01 and
    // 0xFF, which must appear as two digits each: 00 01 FF.
    b.u2(3).attribute(1, {0xCA, 0xFE}).attribute(2, {}).attribute(1, {0x00, 0x01, 0xFF});
    return b.bytes();
}

// The line feed in entry 3 really breaks the line, so the rest, c and the closing quote, must
// start in the first column; indenting it would change the expected text. Flags of 0 still print
// the comment marks with nothing after them, while class indexes of 0 print none. Unlike the
// attributes of a method, those of the class are each followed by a blank line, which for the
// empty one comes after its indented line of no bytes.
const char* const attributesBraced = R"golden(
    magic                 0xCAFEBABE
    minor_version         3
    major_version         45

//////////////////////////////////////////////////////////////////////////
//  Constant Pool
//////////////////////////////////////////////////////////////////////////
    constant_pool [4] = 
      {
        // index: 0x0001
        {utf8             "Tag"},

        // index: 0x0002
        {utf8             "code"},

        // index: 0x0003
        {utf8             "a"b
c"},
      }

//////////////////////////////////////////////////////////////////////////
    access_flags          0x0000            // 

//////////////////////////////////////////////////////////////////////////
    this_class            0x0000            

//////////////////////////////////////////////////////////////////////////
    super_class           0x0000            

//////////////////////////////////////////////////////////////////////////
//  Interfaces
//////////////////////////////////////////////////////////////////////////
    interfaces [0x0000] = 
      {
      }

//////////////////////////////////////////////////////////////////////////
//  Fields
//////////////////////////////////////////////////////////////////////////
    fields [0x0000] =
      {
      }

//////////////////////////////////////////////////////////////////////////
//  Methods
//////////////////////////////////////////////////////////////////////////
    methods [0x0000] =
      {
      }

//////////////////////////////////////////////////////////////////////////
//  Attributes for class
//////////////////////////////////////////////////////////////////////////
    attributes [0x0003] =
      {
        attribute_name    0x0001            // - Generic attribute: 'Tag' -
        attribute_length  0x00000002
        CA FE 

        attribute_name    0x0002            // - Generic attribute: 'code' -
        attribute_length  0x00000000
        

        attribute_name    0x0001            // - Generic attribute: 'Tag' -
        attribute_length  0x00000003
        00 01 FF 

      }
/* --- END --- */)golden";

// The same class in the flat style, with the same break inside entry 3. With attributes present
// there is a blank line between the count and the first of them, and one after each. The name
// "code" is listed as a generic attribute in both styles, so a name must match "Code" in case as
// well to be treated differently.
const char* const attributesFlat = R"golden(
    magic                 0xCAFEBABE
    minor_version         3
    major_version         45

//////////////////////////////////////////////////////////////////////////
//  Constant Pool
//////////////////////////////////////////////////////////////////////////
    constant_pool_size    4
    [0x0001]  utf8        "Tag"
    [0x0002]  utf8        "code"
    [0x0003]  utf8        "a"b
c"


//////////////////////////////////////////////////////////////////////////
    access_flags          0x0000            // 

//////////////////////////////////////////////////////////////////////////
    this_class            0x0000            

//////////////////////////////////////////////////////////////////////////
    super_class           0x0000            

//////////////////////////////////////////////////////////////////////////
//  Interfaces
//////////////////////////////////////////////////////////////////////////
    interfaces_count      0x0000


//////////////////////////////////////////////////////////////////////////
//  Fields
//////////////////////////////////////////////////////////////////////////
    fields_count          0x0000


//////////////////////////////////////////////////////////////////////////
//  Methods
//////////////////////////////////////////////////////////////////////////
    methods_count         0x0000


//////////////////////////////////////////////////////////////////////////
//  Attributes for class
//////////////////////////////////////////////////////////////////////////
    attributes_count      0x0003

    attribute_name        0x0001            // - Generic attribute: 'Tag' -
    attribute_length      0x00000002
    CAFE

    attribute_name        0x0002            // - Generic attribute: 'code' -
    attribute_length      0x00000000
    

    attribute_name        0x0001            // - Generic attribute: 'Tag' -
    attribute_length      0x00000003
    0001FF


/* --- END --- */)golden";
}

// No console text is passed, so both runs must stay silent: zero for this_class or super_class is
// accepted without a report, in contrast to the zero interface index of the test before. The round
// trip also shows that attributes with raw contents, including the empty one, are written back
// unchanged.
TEST(ClassPageGolden, ClassAttributesAndZeroClassIndexes)
{
    std::vector<std::uint8_t> bytes = classAttributes();
    expectListing(bytes, true, golden(attributesBraced));
    expectListing(bytes, false, golden(attributesFlat));
}
