// Golden listings of every recognised attribute in both styles, at method
// level and nested in "Code", with their byte-identical round trips.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/Files.h"
#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {

using namespace fixture;

// Attribute comments and resolved values start at column 44, counted from 0, if the text before
// them is short enough. The lengths follow from the bodies: two exceptions take 2 + 2 * 2 = 6
// bytes, an empty table just the 2 of its count. A constant is shown with its kind, so the String
// and the Utf8 entry, both "hi", can be told apart.
const std::string simpleBraced = golden(R"(
              attribute_name 0x0018         // - Exceptions -
              attribute_length 0x00000006
              number_of_exceptions 0x0002
                          0x0003
                          0x000E
              attribute_name 0x0018         // - Exceptions -
              attribute_length 0x00000002
              number_of_exceptions 0x0000
              attribute_name 0x0019         // - SourceFile -
              attribute_length 0x00000002
              source_file_index 0x0024      // B.java
              attribute_name 0x001A         // - ConstantValue -
              attribute_length 0x00000002
              constant_value_index 0x0011   String: hi
              attribute_name 0x001A         // - ConstantValue -
              attribute_length 0x00000002
              constant_value_index 0x0012   Utf8: hi
              attribute_name 0x001A         // - ConstantValue -
              attribute_length 0x00000002
              constant_value_index 0x0013   Long: 5
)");

// The same attributes as in simpleBraced, with labels starting at column 4 instead of 14 and
// values lined up at column 26. The text after the values stays at column 44, so a change to the
// indent should leave that part of both listings alone.
const std::string simpleFlat = golden(R"(
    attribute_name        0x0018            // - Exceptions -
    attribute_length      0x00000006
    number_of_exceptions  0x0002
                          0x0003
                          0x000E
    attribute_name        0x0018            // - Exceptions -
    attribute_length      0x00000002
    number_of_exceptions  0x0000
    attribute_name        0x0019            // - SourceFile -
    attribute_length      0x00000002
    source_file_index     0x0024            // B.java
    attribute_name        0x001A            // - ConstantValue -
    attribute_length      0x00000002
    constant_value_index  0x0011            String: hi
    attribute_name        0x001A            // - ConstantValue -
    attribute_length      0x00000002
    constant_value_index  0x0012            Utf8: hi
    attribute_name        0x001A            // - ConstantValue -
    attribute_length      0x00000002
    constant_value_index  0x0013            Long: 5
)");

const std::string tablesBraced = golden(R"(
              attribute_name 0x0017         // - LineNumberTable -
              attribute_length 0x0000000A
              line_number_table_length 0x0002
                start_pc  0x0000
                linenumber  0x0001
                start_pc  0x0004
                linenumber  0x0102
              attribute_name 0x0017         // - LineNumberTable -
              attribute_length 0x00000002
              line_number_table_length 0x0000
              attribute_name 0x0016         // - LocalVariableTable -
              attribute_length 0x00000002
              local_variable_table_length 0x0000
              attribute_name 0x0016         // - LocalVariableTable -
              attribute_length 0x0000000C
              local_variable_table_length 0x0001
                start_pc  0x0000
                length    0x0005
                name_index  0x001C          x
                signature_index  0x001D     J
                slot      0x0001
              attribute_name 0x001B         // - InnerClasses -
              attribute_length 0x0000001A
              number_of_classes 0x0003
                inner_class  0x0021         a/B$C
                outer_class  0x0003         a/B
                inner_class_name  0x0023    C
                inner_class_access_flags  0x0029 public static special |
                inner_class  0x0021         a/B$C
                outer_class  0x0000
                inner_class_name  0x0000
                inner_class_access_flags  0x0000 |
                inner_class  0x0000         ? <--
                outer_class  0x0003         a/B
                inner_class_name  0x0023    C
                inner_class_access_flags  0x8000 unknown |
              attribute_name 0x001B         // - InnerClasses -
              attribute_length 0x00000002
              number_of_classes 0x0000
)");

// Labels too long for the value column push the value right instead of being cut:
// line_number_table_length is followed by one space, inner_class_access_flags by two. The text
// behind the flags still returns to column 44 here, while in tablesBraced the value already ends
// beyond it and a single space follows.
const std::string tablesFlat = golden(R"(
    attribute_name        0x0017            // - LineNumberTable -
    attribute_length      0x0000000A
    line_number_table_length 0x0002
      start_pc            0x0000
      linenumber          0x0001
      start_pc            0x0004
      linenumber          0x0102
    attribute_name        0x0017            // - LineNumberTable -
    attribute_length      0x00000002
    line_number_table_length 0x0000
    attribute_name        0x0016            // - LocalVariableTable -
    attribute_length      0x00000002
    local_variable_table_length 0x0000
    attribute_name        0x0016            // - LocalVariableTable -
    attribute_length      0x0000000C
    local_variable_table_length 0x0001
      start_pc            0x0000
      length              0x0005
      name_index          0x001C            x
      signature_index     0x001D            J
      slot                0x0001
    attribute_name        0x001B            // - InnerClasses -
    attribute_length      0x0000001A
    number_of_classes     0x0003
      inner_class         0x0021            a/B$C
      outer_class         0x0003            a/B
      inner_class_name    0x0023            C
      inner_class_access_flags  0x0029      public static special |
      inner_class         0x0021            a/B$C
      outer_class         0x0000
      inner_class_name    0x0000
      inner_class_access_flags  0x0000      |
      inner_class         0x0000            ? <--
      outer_class         0x0003            a/B
      inner_class_name    0x0023            C
      inner_class_access_flags  0x8000      unknown |
    attribute_name        0x001B            // - InnerClasses -
    attribute_length      0x00000002
    number_of_classes     0x0000
)");

// Spacing differs by level and must be kept when this text is edited: the outer max_stack and
// max_locals are padded to a common column, those of the nested Code have one space, and slot has
// two spaces here but is padded in tablesBraced. Each nested list of attributes moves 4 columns
// right, while instructions and exception indices keep to column 26. The empty exception table of
// the nested Code still prints its pair of braces.
const std::string codeBraced = golden(R"(
              attribute_name 0x0001         // - Code -
              attribute_length 0x000000A0
              max_stack   0x0002
              max_locals  0x0002
              code_length 0x00000006
                {
                          aload_0             // this
                          lload_1             // x
                          iinc              0x0003 /*y*/,1
                          return            |
                }
              excep_length 0x0002
                {
                  start_pc  0x0000
                  end_pc  0x0004
                  handler_pc  0x0005
                  catch_type  0x0003
                  start_pc  0x0001
                  end_pc  0x0002
                  handler_pc  0x0005
                  catch_type  0x0000
                }
              attributes [ 0x0005] =
                {
                  attribute_name 0x0017     // - LineNumberTable -
                  attribute_length 0x00000006
                  line_number_table_length 0x0001
                    start_pc  0x0000
                    linenumber  0x0007
                  attribute_name 0x0016     // - LocalVariableTable -
                  attribute_length 0x0000000C
                  local_variable_table_length 0x0001
                    start_pc  0x0000
                    length    0x0006
                    name_index  0x001E      y
                    signature_index  0x000A I
                    slot  0x0000
                  attribute_name 0x0016     // - LocalVariableTable -
                  attribute_length 0x00000020
                  local_variable_table_length 0x0003
                    start_pc  0x0000
                    length    0x0006
                    name_index  0x001F      this
                    signature_index  0x0020 La/B;
                    slot  0x0000
                    start_pc  0x0000
                    length    0x0006
                    name_index  0x001C      x
                    signature_index  0x001D J
                    slot  0x0001
                    start_pc  0x0000
                    length    0x0006
                    name_index  0x001E      y
                    signature_index  0x000A I
                    slot  0x0003
                  attribute_name 0x0001     // - Code -
                  attribute_length 0x0000002A
                  max_stack 0x0002
                  max_locals 0x0002
                  code_length 0x00000002
                    {
                          aload_0             // x
                          return            |
                    }
                  excep_length 0x0000
                    {
                    }
                  attributes [ 0x0002] =
                    {
                      attribute_name 0x0016 // - LocalVariableTable -
                      attribute_length 0x0000000C
                      local_variable_table_length 0x0001
                        start_pc  0x0000
                        length    0x0002
                        name_index  0x001C  x
                        signature_index  0x001D J
                        slot  0x0000
                      attribute_name 0x0018 // - Exceptions -
                      attribute_length 0x00000004
                      number_of_exceptions 0x0001
                          0x0003
                    }
                  attribute_name 0x0018     // - Exceptions -
                  attribute_length 0x00000004
                  number_of_exceptions 0x0001
                          0x000E
                }
)");

// Unlike the braced form, each instruction shows its offset and bytes: iinc is the three bytes 84
// 03 01 at offset 2, so return stands at 5. Offsets start again at 0 in the nested Code. Nesting
// moves labels by 2 columns, without braces, and the number of attributes gets a plain
// attributes_count line. An empty exception table leaves only its excep_length line.
const std::string codeFlat = golden(R"(
    attribute_name        0x0001            // - Code -
    attribute_length      0x000000A0
    max_stack             0x0002
    max_locals            0x0002
    code_length           0x00000006
00000000 2A               aload_0             // this
00000001 1F               lload_1             // x
00000002 840301           iinc              0x0003 /*y*/,1
00000005 B1               return            |
    excep_length          0x0002
      start_pc            0x0000
      end_pc              0x0004
      handler_pc          0x0005
      catch_type          0x0003
      start_pc            0x0001
      end_pc              0x0002
      handler_pc          0x0005
      catch_type          0x0000
    attributes_count      0x0005
      attribute_name      0x0017            // - LineNumberTable -
      attribute_length    0x00000006
      line_number_table_length 0x0001
        start_pc          0x0000
        linenumber        0x0007
      attribute_name      0x0016            // - LocalVariableTable -
      attribute_length    0x0000000C
      local_variable_table_length 0x0001
        start_pc          0x0000
        length            0x0006
        name_index        0x001E            y
        signature_index   0x000A            I
        slot              0x0000
      attribute_name      0x0016            // - LocalVariableTable -
      attribute_length    0x00000020
      local_variable_table_length 0x0003
        start_pc          0x0000
        length            0x0006
        name_index        0x001F            this
        signature_index   0x0020            La/B;
        slot              0x0000
        start_pc          0x0000
        length            0x0006
        name_index        0x001C            x
        signature_index   0x001D            J
        slot              0x0001
        start_pc          0x0000
        length            0x0006
        name_index        0x001E            y
        signature_index   0x000A            I
        slot              0x0003
      attribute_name      0x0001            // - Code -
      attribute_length    0x0000002A
      max_stack           0x0002
      max_locals          0x0002
      code_length         0x00000002
00000000 2A               aload_0             // x
00000001 B1               return            |
      excep_length        0x0000
      attributes_count    0x0002
        attribute_name    0x0016            // - LocalVariableTable -
        attribute_length  0x0000000C
        local_variable_table_length 0x0001
          start_pc        0x0000
          length          0x0002
          name_index      0x001C            x
          signature_index  0x001D           J
          slot            0x0000
        attribute_name    0x0018            // - Exceptions -
        attribute_length  0x00000004
        number_of_exceptions 0x0001
                          0x0003
      attribute_name      0x0018            // - Exceptions -
      attribute_length    0x00000004
      number_of_exceptions 0x0001
                          0x000E
)");


// What one set of attributes gives in the two styles. There is a single console text because
// listBoth expects both runs to print the same.
struct Listed {
    std::string braced, flat, console;
};

// Runs the same attributes through both styles and returns the listings for the caller to compare.
// The checks here are EXPECT rather than ASSERT: a fatal assertion returns without a value, which
// a function returning Listed cannot do. A failure therefore still lets the second style run and
// the caller's comparisons follow.
Listed listBoth(const std::vector<std::vector<std::uint8_t>>& attributes)
{
    Listed listed;
    // Braced has to come first, since its console text is what the flat run is compared with. In
    // the other order the flat run would be compared with an empty string and fail whenever
    // something is reported, as for inner_class 0.
    for (bool braced : {true, false}) {
        MethodRun method = runMethod(attributes, braced);
        EXPECT_EQ(method.run.status, 0);
        // The round trip: the bytes that come out of the run must equal the class built from the
        // same attributes. The style is added to the message, as both passes fail at this same
        // line.
        EXPECT_EQ(method.run.code, bytesAsString(methodClass(attributes))) << (braced ? "braced" : "flat");
        (braced ? listed.braced : listed.flat) = method.attributes;
        if (braced)
            listed.console = method.run.console;
        else
            EXPECT_EQ(method.run.console, listed.console);
    }
    return listed;
}

// Builds the console text expected for one failed lookup. `lookup` is the name the report
// mentions, and `fileSize` is used as its address, so the report is expected to give the end of
// the class file and not the place of the bad index.
std::string reportAtEnd(const char* lookup, std::size_t fileSize)
{
    char address[16];
    // Lower-case digits without a prefix or padding, so a size of 420 gives "1a4". The array has
    // room for 15 digits and the terminator, far more than the size of a test class needs.
    std::snprintf(address, sizeof address, "%zx", fileSize);
    return std::string("ConstantPool - illegal impl (or obfuscated code) - looking for ") + lookup +
           " in empty ConstantPool entry\naddress - " + address + "\nSearch for '? <--' in output to find location\n\n";
}

// Exceptions lines stand at column 26 whatever the indent; ConstantValue
// has no "// " before its text, SourceFile has one.
TEST(AttributeGolden, ExceptionsSourceFileConstantValue)
{
    // Exceptions is given once filled and once empty, to cover the list and the bare count. The
    // three ConstantValue attributes point to a String, a Utf8 and a Long entry. The class file
    // format does not allow a Utf8 there, but the listing shows it like the others. The order of
    // this list is the order of the expected text.
    Listed listed = listBoth({
        tableAttribute(Exceptions, {{ClassAB}, {ClassArr}}),
        tableAttribute(Exceptions, {}),
        rawAttribute(SourceFile, ClassBuilder().u2(NameSource)),
        rawAttribute(ConstantValue, ClassBuilder().u2(StrHi)),
        rawAttribute(ConstantValue, ClassBuilder().u2(TextHi)),
        rawAttribute(ConstantValue, ClassBuilder().u2(Long5)),
    });
    EXPECT_EQ(listed.braced, simpleBraced);
    EXPECT_EQ(listed.flat, simpleFlat);
    // Every index used here resolves, so nothing may be reported.
    EXPECT_EQ(listed.console, "");
}

// Index 0 in outer_class or inner_class_name shows no text and no report;
// inner_class 0 is looked up and gives the one report of the run.
TEST(AttributeGolden, LineNumbersLocalVariablesInnerClasses)
{
    std::vector<std::vector<std::uint8_t>> attributes = {
        tableAttribute(LineNumberTable, {{0, 1}, {4, 0x102}}),
        tableAttribute(LineNumberTable, {}),
        localVariableTable({}),
        localVariableTable({{0, 5, NameX, SigJ, 1}}),
        tableAttribute(InnerClasses,
                       {{ClassABC, ClassAB, NameC, 0x0029}, {ClassABC, 0, 0, 0}, {0, ClassAB, NameC, 0x8000}}),
        tableAttribute(InnerClasses, {}),
    };
    Listed listed = listBoth(attributes);
    EXPECT_EQ(listed.braced, tablesBraced);
    EXPECT_EQ(listed.flat, tablesFlat);
    // The size is taken from the class built again from the same attributes, so the expected
    // address follows when entries are added or removed. Comparing the whole text also proves that
    // there is one report and not one for each zero index.
    EXPECT_EQ(listed.console, reportAtEnd("getClassName", methodClass(attributes).size()));
}

// Exception entries; two local variable tables, of which the last names the
// locals; a nested Code with a table of its own, which names only its own
// locals; an Exceptions attribute nested two levels deep.
TEST(AttributeGolden, CodeWithEverythingNested)
{
    // Its body is 14 bytes of fixed fields and code, 18 for the local variable table and 10 for
    // Exceptions, each with its 6-byte header: 42, the 0x2A in the listings. Slot 0 is x here and
    // `this` in the outer code, so the comment on aload_0 shows which table was used.
    std::vector<std::uint8_t> inner = codeAttribute({0x2A, 0xB1}, {
        localVariableTable({{0, 2, NameX, SigJ, 0}}),
        tableAttribute(Exceptions, {{ClassAB}}),
    });
    // The body adds up to 34 bytes of its own and 126 of nested attributes, the 0xA0 in the
    // listings. The first table calls slot 0 y and the second calls it `this`; the listing shows
    // `this`. As x is a long it takes slots 1 and 2, so y is in slot 3. That slot lies beyond the
    // max_locals of 2, and the end_pc of 4 falls inside iinc; both are listed as stored.
    std::vector<std::uint8_t> outer = codeAttribute(
        {0x2A, 0x1F, 0x84, 0x03, 0x01, 0xB1},
        {
            tableAttribute(LineNumberTable, {{0, 7}}),
            localVariableTable({{0, 6, NameY, SigI, 0}}),
            localVariableTable({{0, 6, NameThis, SigThis, 0}, {0, 6, NameX, SigJ, 1}, {0, 6, NameY, SigI, 3}}),
            inner,
            tableAttribute(Exceptions, {{ClassArr}}),
        },
        {{0, 4, 5, ClassAB}, {1, 2, 5, 0}});
    Listed listed = listBoth({outer});
    EXPECT_EQ(listed.braced, codeBraced);
    EXPECT_EQ(listed.flat, codeFlat);
    // The second exception entry has catch_type 0, which stands for any exception. It must not be
    // reported as a failed lookup, in contrast to inner_class 0 in the test above.
    EXPECT_EQ(listed.console, "");
}

// The early reading reads an attribute's fields whatever its length says
// (less here, more there) and writes back the fields it read, so the class
// comes back as it was.
TEST(AttributeGolden, EarlyReadingTakesTheFieldsWhateverTheLengthSays)
{
    const std::vector<std::vector<std::uint8_t>> attributes = {
        ClassBuilder().u2(SourceFile).u4(0).u2(NameSource).bytes(),
        ClassBuilder().u2(LineNumberTable).u4(0x40).u2(2).u2(0).u2(1).u2(4).u2(0x102).bytes(),
        ClassBuilder().u2(Exceptions).u4(1).u2(1).u2(ClassAB).bytes(),
    };
    MethodRun method = runMethod(attributes, false);
    EXPECT_EQ(method.run.status, 0);
    EXPECT_EQ(method.run.code, bytesAsString(methodClass(attributes)));
    EXPECT_EQ(method.attributes, golden(R"(
    attribute_name        0x0019            // - SourceFile -
    attribute_length      0x00000000
    source_file_index     0x0024            // B.java
    attribute_name        0x0017            // - LineNumberTable -
    attribute_length      0x00000040
    line_number_table_length 0x0002
      start_pc            0x0000
      linenumber          0x0001
      start_pc            0x0004
      linenumber          0x0102
    attribute_name        0x0018            // - Exceptions -
    attribute_length      0x00000001
    number_of_exceptions  0x0001
                          0x0003
)"));
}

}  // namespace
