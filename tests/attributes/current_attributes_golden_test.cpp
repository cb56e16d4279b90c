// Golden listings of the index and table attributes that the current reading
// recognises, in both styles, with their byte-identical round trips; the
// early reading keeps them as generic attributes.
#include <gtest/gtest.h>

#include "support/CurrentFixture.h"
#include "support/Files.h"
#include "support/ListingText.h"

namespace {

using namespace current;

// Builds one list of well-formed attributes, wraps it in a class through methodClass and runs that
// through the tool in both readings. Under the current reading the text listed for the method's
// attributes must equal one of two golden strings, chosen by style, and the bytes written back
// must equal those read. The early reading is checked only by searching its listing for headers.
// The goldens and the list in everyNewAttribute depend on each other: an attribute added, moved or
// resized there must change in the same place in both strings, including the attribute_length of a
// Code around it.
const std::string everyBraced = golden(R"(
              attribute_name 0x000B         // - Signature -
              attribute_length 0x00000002
              signature_index 0x001A        Ljava/util/List<TT;>;
              attribute_name 0x000C         // - SourceDebugExtension -
              attribute_length 0x00000010
              53 4D 41 50 0A 42 2E 6A 61 76 61 0A 0A 2A 45 0A |
                                            // SMAP
                                            // B.java
                                            //
                                            // *E
              attribute_name 0x000C         // - SourceDebugExtension -
              attribute_length 0x00000003
              00 41 FF |
              attribute_name 0x000D         // - BootstrapMethods -
              attribute_length 0x0000000E
              num_bootstrap_methods 0x0002
                bootstrap_method_ref  0x0008 MethodRef: a/B.m
                num_bootstrap_arguments  0x0002
                          0x001B            Integer: 42
                          0x001C            String: hi
                bootstrap_method_ref  0x0000 ? <--
                num_bootstrap_arguments  0x0000
              attribute_name 0x000E         // - NestHost -
              attribute_length 0x00000002
              host_class_index 0x0003       a/B
              attribute_name 0x000F         // - NestMembers -
              attribute_length 0x00000006
              number_of_classes 0x0002
                          0x0009            a/B$C
                          0x0003            a/B
              attribute_name 0x0010         // - PermittedSubclasses -
              attribute_length 0x00000004
              number_of_classes 0x0001
                          0x0009            a/B$C
              attribute_name 0x0010         // - PermittedSubclasses -
              attribute_length 0x00000002
              number_of_classes 0x0000
              attribute_name 0x0011         // - EnclosingMethod -
              attribute_length 0x00000004
              class_index 0x0003            a/B
              method_index 0x0007           NameAndType: m, ()V
              attribute_name 0x0011         // - EnclosingMethod -
              attribute_length 0x00000004
              class_index 0x0003            a/B
              method_index 0x0000
              attribute_name 0x0012         // - MethodParameters -
              attribute_length 0x0000000D
              parameters_count 0x03
                name_index  0x001E          x
                access_flags  0x0010        final
                name_index  0x0000
                access_flags  0x9000        synthetic mandated
                name_index  0x001E          x
                access_flags  0x0000        |
              attribute_name 0x0001         // - Code -
              attribute_length 0x0000001F
              max_stack   0x0002
              max_locals  0x0002
              code_length 0x00000001
                {
                          return            |
                }
              excep_length 0x0000
                {
                }
              attributes [ 0x0001] =
                {
                  attribute_name 0x0013     // - LocalVariableTypeTable -
                  attribute_length 0x0000000C
                  local_variable_type_table_length 0x0001
                    start_pc  0x0000        0
                    length    0x0001        1
                    name_index  0x001E      x
                    signature_index  0x001A Ljava/util/List<TT;>;
                    slot  0x0000            0
                }
              attribute_name 0x0014         // - ModulePackages -
              attribute_length 0x00000004
              package_count 0x0001
                          0x0003            Class: a/B
              attribute_name 0x0015         // - ModuleMainClass -
              attribute_length 0x00000002
              main_class_index 0x0009       a/B$C
              attribute_name 0x0016         // - Deprecated -
              attribute_length 0x00000000
              attribute_name 0x0017         // - Synthetic -
              attribute_length 0x00000000
)");

// The same attributes in the same order as the braced golden, so the two differ in layout only.
// Raw bodies run together as 534D41... without spaces or a closing bar, instructions carry their
// pc and opcode bytes (00000000 B1), and nested tables are set off by indentation and
// attributes_count instead of braces. A label too long for its column, such as
// local_variable_type_table_length, pushes its value to the right, so the spacing there is part of
// what is compared.
const std::string everyFlat = golden(R"(
    attribute_name        0x000B            // - Signature -
    attribute_length      0x00000002
    signature_index       0x001A            Ljava/util/List<TT;>;
    attribute_name        0x000C            // - SourceDebugExtension -
    attribute_length      0x00000010
    534D41500A422E6A6176610A0A2A450A
                                            // SMAP
                                            // B.java
                                            //
                                            // *E
    attribute_name        0x000C            // - SourceDebugExtension -
    attribute_length      0x00000003
    0041FF
    attribute_name        0x000D            // - BootstrapMethods -
    attribute_length      0x0000000E
    num_bootstrap_methods 0x0002
      bootstrap_method_ref  0x0008          MethodRef: a/B.m
      num_bootstrap_arguments  0x0002
                          0x001B            Integer: 42
                          0x001C            String: hi
      bootstrap_method_ref  0x0000          ? <--
      num_bootstrap_arguments  0x0000
    attribute_name        0x000E            // - NestHost -
    attribute_length      0x00000002
    host_class_index      0x0003            a/B
    attribute_name        0x000F            // - NestMembers -
    attribute_length      0x00000006
    number_of_classes     0x0002
                          0x0009            a/B$C
                          0x0003            a/B
    attribute_name        0x0010            // - PermittedSubclasses -
    attribute_length      0x00000004
    number_of_classes     0x0001
                          0x0009            a/B$C
    attribute_name        0x0010            // - PermittedSubclasses -
    attribute_length      0x00000002
    number_of_classes     0x0000
    attribute_name        0x0011            // - EnclosingMethod -
    attribute_length      0x00000004
    class_index           0x0003            a/B
    method_index          0x0007            NameAndType: m, ()V
    attribute_name        0x0011            // - EnclosingMethod -
    attribute_length      0x00000004
    class_index           0x0003            a/B
    method_index          0x0000
    attribute_name        0x0012            // - MethodParameters -
    attribute_length      0x0000000D
    parameters_count      0x03
      name_index          0x001E            x
      access_flags        0x0010            final
      name_index          0x0000
      access_flags        0x9000            synthetic mandated
      name_index          0x001E            x
      access_flags        0x0000            |
    attribute_name        0x0001            // - Code -
    attribute_length      0x0000001F
    max_stack             0x0002
    max_locals            0x0002
    code_length           0x00000001
00000000 B1               return            |
    excep_length          0x0000
    attributes_count      0x0001
      attribute_name      0x0013            // - LocalVariableTypeTable -
      attribute_length    0x0000000C
      local_variable_type_table_length 0x0001
        start_pc          0x0000            0
        length            0x0001            1
        name_index        0x001E            x
        signature_index   0x001A            Ljava/util/List<TT;>;
        slot              0x0000            0
    attribute_name        0x0014            // - ModulePackages -
    attribute_length      0x00000004
    package_count         0x0001
                          0x0003            Class: a/B
    attribute_name        0x0015            // - ModuleMainClass -
    attribute_length      0x00000002
    main_class_index      0x0009            a/B$C
    attribute_name        0x0016            // - Deprecated -
    attribute_length      0x00000000
    attribute_name        0x0017            // - Synthetic -
    attribute_length      0x00000000
)");

// Bootstrap method 0 points at index 0: the pool's lookup answers with the
// marker and its report.
std::vector<std::vector<std::uint8_t>> everyNewAttribute()
{
    using fixture::codeAttribute;
    // This table describes the locals of a method body, so it is built apart and nested in the
    // Code attribute below. Its body is a count of 2 bytes and one entry of five 2-byte fields, 12
    // bytes or 0x0C. With its 6-byte header it adds 18 to the 13 bytes of the Code around it,
    // which gives the 0x1F in the goldens.
    ClassBuilder lvtt;
    // After the count of 1 the order is start_pc 0, length 1, name, signature, slot 0; the range
    // covers just the one-byte return.
    lvtt.u2(1).u2(0).u2(1).u2(NameX).u2(GenericSig).u2(0);
    // Each body fills its length exactly, otherwise the current reading would keep it as raw
    // bytes. BootstrapMethods, for example, takes 2 for the count, 8 for the first entry with two
    // arguments and 4 for the second with none: 14, or 0x0E. The repeated kinds cover separate
    // cases: debug text against bytes that are not valid modified UTF-8 and get no text lines, a
    // filled list against an empty one, and a method index against 0. The flags 0x9000 combine
    // 0x8000, mandated, with 0x1000, synthetic. ModulePackages is given a class entry, so its row
    // shows the kind, "Class: a/B".
    return {
        raw(Signature, ClassBuilder().u2(GenericSig)),
        raw(SourceDebugExtension, ClassBuilder().text("SMAP\nB.java\n\n*E\n")),
        raw(SourceDebugExtension, ClassBuilder().raw({0x00, 0x41, 0xFF})),
        raw(BootstrapMethods, ClassBuilder().u2(2).u2(MethodAB).u2(2).u2(Int42).u2(StrHi).u2(0).u2(0)),
        raw(NestHost, ClassBuilder().u2(ClassAB)),
        raw(NestMembers, ClassBuilder().u2(2).u2(ClassABC).u2(ClassAB)),
        raw(PermittedSubclasses, ClassBuilder().u2(1).u2(ClassABC)),
        raw(PermittedSubclasses, ClassBuilder().u2(0)),
        raw(EnclosingMethod, ClassBuilder().u2(ClassAB).u2(NatMV)),
        raw(EnclosingMethod, ClassBuilder().u2(ClassAB).u2(0)),
        raw(MethodParameters, ClassBuilder().u1(3).u2(NameX).u2(0x0010).u2(0).u2(0x9000).u2(NameX).u2(0x0000)),
        codeAttribute({0xB1}, {raw(LocalVariableTypeTable, lvtt)}),
        raw(ModulePackages, ClassBuilder().u2(1).u2(ClassAB)),
        raw(ModuleMainClass, ClassBuilder().u2(ClassABC)),
        raw(Deprecated, ClassBuilder()),
        raw(Synthetic, ClassBuilder()),
    };
}

// Parsing and writing are checked on the same run, because either could pass alone: a wrong label
// leaves the bytes intact, and a right listing says nothing about the output. The console is
// checked as well, since the input holds one reference that has to be reported without failing the
// run.
TEST(CurrentAttributes, ListedFieldByFieldAndWrittenBack)
{
    // The expected output is the input itself, and it is the same for both styles, because the
    // style affects the listing and not the bytes written.
    const std::vector<std::uint8_t> bytes = methodClass(everyNewAttribute());
    for (bool braced : {true, false}) {
        SCOPED_TRACE(braced ? "braced" : "flat");
        MethodRun r = runCurrent(everyNewAttribute(), braced);
        // The whole text is compared, so spacing, order and blank value columns count. A zero
        // method_index or name_index shows an empty column, while a zero bootstrap_method_ref
        // shows the marker.
        EXPECT_EQ(r.attributes, braced ? everyBraced : everyFlat);
        // The report about index 0 does not turn into a failure status.
        EXPECT_EQ(r.run.status, 0);
        // Covers the odd values too: the zero reference, the bytes 00 41 FF and the empty bodies
        // must come back unchanged.
        EXPECT_EQ(r.run.code, bytesAsString(bytes));
        // An attribute held raw would still be written back byte for byte, so the check above
        // cannot tell it from a parsed one. This phrase belongs to the report for a body that does
        // not fill its length, and its absence shows that no such report was made.
        EXPECT_EQ(r.run.console.find("listed as raw bytes"), std::string::npos);
        // The report comes from the second bootstrap method, whose reference is 0. Only the start
        // of the console is compared, so the wording after it may change without breaking this
        // test. The zero indexes in EnclosingMethod and MethodParameters stand later in the input
        // and show no marker in the goldens.
        EXPECT_TRUE(r.run.console.starts_with("index 0x0000 names slot 0, which holds no entry")) << r.run.console;
    }
}

// The early reading knows none of them: each is a generic attribute, and a
// "Code" among them keeps its early listing.
TEST(CurrentAttributes, EarlyReadingListsThemAsGeneric)
{
    // Built from the same list as in the current reading's test, so both readings are held to the
    // same input.
    const std::vector<std::uint8_t> bytes = methodClass(everyNewAttribute());
    MethodRun r = runCurrent(everyNewAttribute(), false, Reading::Early);
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(r.run.code, bytesAsString(bytes));
    // The zero bootstrap reference brings no report here: the body is listed as generic bytes, so
    // the index inside it is not looked up.
    EXPECT_EQ(r.run.console, "");
    // LocalVariableTypeTable is found although it sits inside Code, because the early reading
    // parses Code and lists its nested attributes with headers of their own. A search proves at
    // least one header for each name; it does not count the kinds that occur twice, such as
    // PermittedSubclasses.
    for (const char* name : {"Signature", "SourceDebugExtension", "BootstrapMethods", "NestHost", "NestMembers",
                             "PermittedSubclasses", "EnclosingMethod", "MethodParameters", "LocalVariableTypeTable",
                             "ModulePackages", "ModuleMainClass", "Deprecated", "Synthetic"})
        EXPECT_NE(r.attributes.find("// - Generic attribute: '" + std::string(name) + "' -"), std::string::npos)
            << name;
    // A Code kept as generic would be headed "Generic attribute: 'Code'", which does not contain
    // this text, so the match shows it was recognised.
    EXPECT_NE(r.attributes.find("// - Code -"), std::string::npos);
}

}  // namespace
