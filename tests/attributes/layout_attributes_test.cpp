// The attributes that the current reading lists by their layout: golden
// listings of one of each in both styles, their byte-identical round trips,
// and bodies that do not follow their layout, kept raw.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "attributes/Layout.h"
#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {

// The pool starts as the method fixture's does (Code, End, a/B, m, ()V),
// then names the attributes and what their bodies point at.
enum Index : std::uint16_t {
    // Constant pool indices start at 1 and each name takes the next number, so the order here has
    // to match the order of the builder calls in layoutClass. The golden listings print these
    // numbers in hex: Visible is 10 and shows as 0x000A, ClassString is 32 and shows as 0x0020. A
    // name inserted in the middle shifts all those after it and the goldens with them.
    Code = 1, End, ClassAB, NameAB, NameM, SigV,
    StackMapTable, Record, Module, Visible, Invisible, VisibleParameter, InvisibleParameter, VisibleType,
    InvisibleType, AnnotationDefault, Signature,
    NoteType, Value, Int42, TextHi, KindType, Red, StringType, ModuleA, NameModule, PackageA, NamePackage,
    Version, NameX, SigI, ClassString, NameString, PoolCount
};

// `morePool` holds `moreEntries` entries more, from PoolCount on.
std::vector<std::uint8_t> layoutClass(const std::vector<std::vector<std::uint8_t>>& attributes,
                                      const ClassBuilder& morePool = {}, std::uint16_t moreEntries = 0)
{
    ClassBuilder b;
    // The class file format stores a pool count one above the last index: the entries here end at
    // NameString, 33, and PoolCount is 34. Eleven more entries make the count 45. moreEntries has
    // to equal what morePool really holds, since the count tells a reader where the pool ends.
    b.header(static_cast<std::uint16_t>(PoolCount + moreEntries))
        .utf8("Code").utf8("End").classRef(NameAB).utf8("a/B").utf8("m").utf8("()V")
        .utf8("StackMapTable").utf8("Record").utf8("Module").utf8("RuntimeVisibleAnnotations")
        .utf8("RuntimeInvisibleAnnotations").utf8("RuntimeVisibleParameterAnnotations")
        .utf8("RuntimeInvisibleParameterAnnotations").utf8("RuntimeVisibleTypeAnnotations")
        .utf8("RuntimeInvisibleTypeAnnotations").utf8("AnnotationDefault").utf8("Signature")
        .utf8("La/Note;").utf8("value").integer(42).utf8("hi").utf8("La/Kind;").utf8("RED")
        .utf8("Ljava/lang/String;").module(NameModule).utf8("a.mod").package(NamePackage).utf8("a/pkg")
        .utf8("1.0").utf8("x").utf8("I").classRef(NameString).utf8("java/lang/String");
    // Pool entries have no index of their own, only their position, so the extra ones must come
    // directly after NameString for the first of them to be PoolCount.
    b.raw(morePool.bytes());
    return fixture::methodClassAfter(b, attributes);
}

// Wraps a body in an attribute header whose name is a pool index, not a text. The length written
// is that of the body as given, even when the body breaks its layout: a body of three bytes gets
// attribute_length 3 whatever its own counts claim.
std::vector<std::uint8_t> attribute(std::uint16_t name, const ClassBuilder& body)
{
    return fixture::rawAttribute(name, body);
}

// An annotation of type La/Note; with no element values.
ClassBuilder& bareNote(ClassBuilder& b)
{
    // Four bytes, the type index and a pair count of zero. The number of annotations is left to
    // the caller, because a nested annotation has none. Returning the same builder lets a caller
    // go on appending after the note.
    return b.u2(NoteType).u2(0);
}

// Every kind of frame and of verification type; the offsets they stand for
// are 5, 7, 264, 267, 780, 784 and 789.
ClassBuilder stackMapTable()
{
    ClassBuilder b;
    // The frame count must equal the number of frames written below. With it the body is 36 bytes
    // long, the 0x24 of the golden listings.
    b.u2(7);
    // A frame type below 64 is its own offset delta. The first frame's offset is the delta itself,
    // here 5; each later one is the previous offset plus the delta plus 1.
    b.u1(5);                                     // same
    // From 64 to 127 the delta is the type less 64, so 65 gives 1 and the offset is 5 + 1 + 1 = 7.
    // Exactly one stack item follows, with no count before it.
    b.u1(64 + 1).u1(1);                          // same_locals_1_stack_item: integer
    // The extended form carries its delta in two bytes: 7 + 256 + 1 = 264. An object type is
    // followed by the pool index of its class.
    b.u1(247).u2(256).u1(7).u2(ClassString);     // its extended form: object
    // The number of locals dropped is 251 less the type, so 250 drops one and nothing but the
    // delta follows: 264 + 2 + 1 = 267.
    b.u1(250).u2(2);                             // chop 1
    b.u1(251).u2(512);                           // same_frame_extended
    // The number of locals added is the type less 251, so 253 is followed by exactly two types and
    // no count. An uninitialized type carries a two-byte code offset, here 7, which is a plain
    // position and not a delta.
    b.u1(253).u2(3).u1(2).u1(8).u2(7);           // append 2: float, uninitialized
    // A full frame writes out both of its counts, two locals and then three stack items. These
    // verification types are one byte each, so the frame takes 1 + 2 + 2 + 2 + 2 + 3 = 12 bytes.
    b.u1(255).u2(4).u2(2).u1(0).u1(6).u2(3).u1(4).u1(3).u1(5);   // full: top, this; long, double, null
    return b;
}

// One pair of every tag: the constants, an enum, a class, an annotation and
// an array that holds a boolean and an empty array.
ClassBuilder visibleAnnotations()
{
    ClassBuilder b;
    // One annotation with six pairs. The pairs all reuse the name index Value, so the listing
    // tells them apart by their tags alone. The body comes to 46 bytes, 0x2E in the goldens.
    b.u2(1).u2(NoteType).u2(6);
    b.u2(Value).u1('I').u2(Int42);
    b.u2(Value).u1('s').u2(TextHi);
    // An enum value takes two indices, the type descriptor and then the constant's name, where the
    // constants and the class take one.
    b.u2(Value).u1('e').u2(KindType).u2(Red);
    b.u2(Value).u1('c').u2(StringType);
    // The nested annotation follows its tag directly, with its type index and pair count but no
    // annotation count.
    b.u2(Value).u1('@');
    bareNote(b);
    // Array elements are bare values: each starts with its tag and has no name index. The boolean
    // points at the Integer entry 42, which is neither 0 nor 1, so it is listed as the entry,
    // "Integer: 42", and not as true or false.
    b.u2(Value).u1('[').u2(2).u1('Z').u2(Int42).u1('[').u2(0);
    return b;
}

// A field type inside a type argument, a local variable and a cast with a
// path of two steps.
ClassBuilder typeAnnotations()
{
    ClassBuilder b;
    b.u2(3);
    // Target 0x13 has no target data of its own, so the path length follows at once. Its single
    // step is the pair of kind 3 and argument index 0.
    b.u1(0x13).u1(1).u1(3).u1(0);
    bareNote(b);
    // A local variable target holds a table: one row with start 0, length 5 and variable index 1.
    // The zero after it is an empty path, and the annotation then has one int pair, which shows
    // that values are read after a target of varying size.
    b.u1(0x40).u2(1).u2(0).u2(5).u2(1).u1(0).u2(NoteType).u2(1).u2(Value).u1('I').u2(Int42);
    // A cast target is a two-byte code offset, 7, and a type argument index. The path has two
    // steps of two bytes each; steps of kind 0 and 2 still carry an index byte, here zero.
    b.u1(0x47).u2(7).u1(0).u1(2).u1(0).u1(0).u1(2).u1(0);
    bareNote(b);
    return b;
}

// Builds a body that holds whole attributes in turn, each with its own name and length, so the
// reader has to go back to reading attributes inside a component and then return to the next one.
ClassBuilder record()
{
    ClassBuilder component;
    // Despite its name, this builder holds the body of an annotations attribute: a count of one
    // and the bare note, six bytes.
    component.u2(1);
    bareNote(component);
    ClassBuilder b;
    b.u2(2);
    // The last number is the component's attribute count and has to match the two raw calls that
    // follow.
    b.u2(NameX).u2(SigI).u2(2);
    b.raw(attribute(Signature, ClassBuilder().u2(SigI)));
    b.raw(attribute(Visible, component));
    // The second component has no attributes. The braced style still prints an empty pair of
    // braces for it, the flat style just a zero count.
    b.u2(NameX).u2(StringType).u2(0);
    return b;
}

// Gives each of the five tables of a Module body one row, so that none of their row layouts is
// skipped. Each table starts with its own count, and the parts must stay in this order because
// nothing in the bytes names them.
ClassBuilder module()
{
    ClassBuilder b;
    // The flag 0x0020 means open here, while the same bit in a requires row below means
    // transitive. The listing therefore has to choose the words by field and not by value.
    b.u2(ModuleA).u2(0x0020).u2(Version);
    // The flags 0x8020 combine 0x8000, mandated, and 0x0020, transitive. A version index of zero
    // stands for no version, and the listing puts no text beside it.
    b.u2(1).u2(ModuleA).u2(0x8020).u2(0);
    // Exports and opens share one row layout. This row has an inner list with one module and no
    // flags; the opens row is the other way round, with a flag and an empty list.
    b.u2(1).u2(PackageA).u2(0).u2(1).u2(ModuleA);
    b.u2(1).u2(PackageA).u2(0x1000).u2(0);
    b.u2(1).u2(ClassString);
    // Provides nests a list too, but has no flags: the service's class index, a count, then the
    // classes that implement it.
    b.u2(1).u2(ClassString).u2(1).u2(ClassAB);
    return b;
}

// The attributes come in the order in which both golden listings show them, so one added or moved
// here must be added or moved in both.
std::vector<std::vector<std::uint8_t>> oneOfEach()
{
    ClassBuilder invisible;
    invisible.u2(1);
    bareNote(invisible);
    ClassBuilder parameters;
    // The parameter count is a single byte, unlike the two-byte annotation counts. The first
    // parameter has one note and the second has none, which makes 1 + 2 + 4 + 2 = 9 bytes.
    parameters.u1(2).u2(1);
    bareNote(parameters).u2(0);
    return {
        attribute(StackMapTable, stackMapTable()),
        attribute(Visible, visibleAnnotations()),
        attribute(Invisible, invisible),
        attribute(VisibleParameter, parameters),
        attribute(VisibleType, typeAnnotations()),
        attribute(AnnotationDefault, ClassBuilder().u1('[').u2(1).u1('s').u2(TextHi)),
        attribute(Record, record()),
        attribute(Module, module()),
    };
}

// The braced style sets a component's attributes between braces under "attributes [ 0x0002] =".
// The text on the right is derived from the bytes: pool indices are resolved, flags are named and
// frame offsets are added up. A zero index or zero flags leave that column empty. The lengths
// follow from the builders above, so a changed body changes its attribute_length line as well.
const std::string oneOfEachBraced = golden(R"(
              attribute_name 0x0007         // - StackMapTable -
              attribute_length 0x00000024
              number_of_entries 0x0007
                frame_type 0x05             same, offset 5
                frame_type 0x41             same_locals_1_stack_item, offset 7
                  stack_item 0x01           integer
                frame_type 0xF7             same_locals_1_stack_item_extended
                  offset_delta 0x0100       offset 264
                  stack_item 0x07           object
                    cpool_index 0x0020      java/lang/String
                frame_type 0xFA             chop 1
                  offset_delta 0x0002       offset 267
                frame_type 0xFB             same_frame_extended
                  offset_delta 0x0200       offset 780
                frame_type 0xFD             append 2
                  offset_delta 0x0003       offset 784
                  local   0x02              float
                  local   0x08              uninitialized
                    offset 0x0007           7
                frame_type 0xFF             full_frame
                  offset_delta 0x0004       offset 789
                  number_of_locals 0x0002
                    local 0x00              top
                    local 0x06              uninitialized_this
                  number_of_stack_items 0x0003
                    stack_item 0x04         long
                    stack_item 0x03         double
                    stack_item 0x05         null
              attribute_name 0x000A         // - RuntimeVisibleAnnotations -
              attribute_length 0x0000002E
              num_annotations 0x0001
                type_index 0x0012           La/Note;
                num_element_value_pairs 0x0006
                  element_name_index 0x0013 value
                  tag     0x49              'I' int
                    const_value_index 0x0014 Integer: 42
                  element_name_index 0x0013 value
                  tag     0x73              's' String
                    const_value_index 0x0015 hi
                  element_name_index 0x0013 value
                  tag     0x65              'e' enum
                    type_name_index 0x0016  La/Kind;
                    const_name_index 0x0017 RED
                  element_name_index 0x0013 value
                  tag     0x63              'c' class
                    class_info_index 0x0018 Ljava/lang/String;
                  element_name_index 0x0013 value
                  tag     0x40              '@' annotation
                    type_index 0x0012       La/Note;
                    num_element_value_pairs 0x0000
                  element_name_index 0x0013 value
                  tag     0x5B              '[' array
                    num_values 0x0002
                      tag 0x5A              'Z' boolean
                        const_value_index 0x0014 Integer: 42
                      tag 0x5B              '[' array
                        num_values 0x0000
              attribute_name 0x000B         // - RuntimeInvisibleAnnotations -
              attribute_length 0x00000006
              num_annotations 0x0001
                type_index 0x0012           La/Note;
                num_element_value_pairs 0x0000
              attribute_name 0x000C         // - RuntimeVisibleParameterAnnotations -
              attribute_length 0x00000009
              num_parameters 0x02
                num_annotations 0x0001
                  type_index 0x0012         La/Note;
                  num_element_value_pairs 0x0000
                num_annotations 0x0000
              attribute_name 0x000E         // - RuntimeVisibleTypeAnnotations -
              attribute_length 0x0000002A
              num_annotations 0x0003
                target_type 0x13            field or record component
                path_length 0x01
                  type_path_kind 0x03       type argument
                  type_argument_index 0x00
                type_index 0x0012           La/Note;
                num_element_value_pairs 0x0000
                target_type 0x40            local variable
                  table_length 0x0001
                    start_pc 0x0000         0
                    length 0x0005           5
                    index 0x0001            1
                path_length 0x00
                type_index 0x0012           La/Note;
                num_element_value_pairs 0x0001
                  element_name_index 0x0013 value
                  tag     0x49              'I' int
                    const_value_index 0x0014 Integer: 42
                target_type 0x47            cast
                  offset  0x0007            7
                  type_argument_index 0x00
                path_length 0x02
                  type_path_kind 0x00       array
                  type_argument_index 0x00
                  type_path_kind 0x02       wildcard bound
                  type_argument_index 0x00
                type_index 0x0012           La/Note;
                num_element_value_pairs 0x0000
              attribute_name 0x0010         // - AnnotationDefault -
              attribute_length 0x00000006
              tag         0x5B              '[' array
                num_values 0x0001
                  tag     0x73              's' String
                    const_value_index 0x0015 hi
              attribute_name 0x0008         // - Record -
              attribute_length 0x00000022
              components_count 0x0002
                name_index 0x001E           x
                descriptor_index 0x001F     I
                attributes [ 0x0002] =
                  {
                    attribute_name 0x0011   // - Signature -
                    attribute_length 0x00000002
                    signature_index 0x001F  I
                    attribute_name 0x000A   // - RuntimeVisibleAnnotations -
                    attribute_length 0x00000006
                    num_annotations 0x0001
                      type_index 0x0012     La/Note;
                      num_element_value_pairs 0x0000
                  }
                name_index 0x001E           x
                descriptor_index 0x0018     Ljava/lang/String;
                attributes [ 0x0000] =
                  {
                  }
              attribute_name 0x0009         // - Module -
              attribute_length 0x0000002C
              module_name_index 0x0019      Module: a.mod
              module_flags 0x0020           open
              module_version_index 0x001D   1.0
              requires_count 0x0001
                requires_index 0x0019       Module: a.mod
                requires_flags 0x8020       transitive mandated
                requires_version_index 0x0000
              exports_count 0x0001
                exports_index 0x001B        Package: a/pkg
                exports_flags 0x0000
                exports_to_count 0x0001
                  exports_to_index 0x0019   Module: a.mod
              opens_count 0x0001
                opens_index 0x001B          Package: a/pkg
                opens_flags 0x1000          synthetic
                opens_to_count 0x0000
              uses_count  0x0001
                uses_index 0x0020           java/lang/String
              provides_count 0x0001
                provides_index 0x0020       java/lang/String
                provides_with_count 0x0001
                  provides_with_index 0x0003 a/B
)");

// The same bytes in the flat style. Values and field order equal those of the braced listing; the
// columns differ, and a component's attributes are introduced by an attributes_count line, without
// braces. A change to one golden's fields belongs in the other too.
const std::string oneOfEachFlat = golden(R"(
    attribute_name        0x0007            // - StackMapTable -
    attribute_length      0x00000024
    number_of_entries     0x0007
      frame_type          0x05              same, offset 5
      frame_type          0x41              same_locals_1_stack_item, offset 7
        stack_item        0x01              integer
      frame_type          0xF7              same_locals_1_stack_item_extended
        offset_delta      0x0100            offset 264
        stack_item        0x07              object
          cpool_index     0x0020            java/lang/String
      frame_type          0xFA              chop 1
        offset_delta      0x0002            offset 267
      frame_type          0xFB              same_frame_extended
        offset_delta      0x0200            offset 780
      frame_type          0xFD              append 2
        offset_delta      0x0003            offset 784
        local             0x02              float
        local             0x08              uninitialized
          offset          0x0007            7
      frame_type          0xFF              full_frame
        offset_delta      0x0004            offset 789
        number_of_locals  0x0002
          local           0x00              top
          local           0x06              uninitialized_this
        number_of_stack_items 0x0003
          stack_item      0x04              long
          stack_item      0x03              double
          stack_item      0x05              null
    attribute_name        0x000A            // - RuntimeVisibleAnnotations -
    attribute_length      0x0000002E
    num_annotations       0x0001
      type_index          0x0012            La/Note;
      num_element_value_pairs 0x0006
        element_name_index 0x0013           value
        tag               0x49              'I' int
          const_value_index 0x0014          Integer: 42
        element_name_index 0x0013           value
        tag               0x73              's' String
          const_value_index 0x0015          hi
        element_name_index 0x0013           value
        tag               0x65              'e' enum
          type_name_index 0x0016            La/Kind;
          const_name_index 0x0017           RED
        element_name_index 0x0013           value
        tag               0x63              'c' class
          class_info_index 0x0018           Ljava/lang/String;
        element_name_index 0x0013           value
        tag               0x40              '@' annotation
          type_index      0x0012            La/Note;
          num_element_value_pairs 0x0000
        element_name_index 0x0013           value
        tag               0x5B              '[' array
          num_values      0x0002
            tag           0x5A              'Z' boolean
              const_value_index 0x0014      Integer: 42
            tag           0x5B              '[' array
              num_values  0x0000
    attribute_name        0x000B            // - RuntimeInvisibleAnnotations -
    attribute_length      0x00000006
    num_annotations       0x0001
      type_index          0x0012            La/Note;
      num_element_value_pairs 0x0000
    attribute_name        0x000C            // - RuntimeVisibleParameterAnnotations -
    attribute_length      0x00000009
    num_parameters        0x02
      num_annotations     0x0001
        type_index        0x0012            La/Note;
        num_element_value_pairs 0x0000
      num_annotations     0x0000
    attribute_name        0x000E            // - RuntimeVisibleTypeAnnotations -
    attribute_length      0x0000002A
    num_annotations       0x0003
      target_type         0x13              field or record component
      path_length         0x01
        type_path_kind    0x03              type argument
        type_argument_index 0x00
      type_index          0x0012            La/Note;
      num_element_value_pairs 0x0000
      target_type         0x40              local variable
        table_length      0x0001
          start_pc        0x0000            0
          length          0x0005            5
          index           0x0001            1
      path_length         0x00
      type_index          0x0012            La/Note;
      num_element_value_pairs 0x0001
        element_name_index 0x0013           value
        tag               0x49              'I' int
          const_value_index 0x0014          Integer: 42
      target_type         0x47              cast
        offset            0x0007            7
        type_argument_index 0x00
      path_length         0x02
        type_path_kind    0x00              array
        type_argument_index 0x00
        type_path_kind    0x02              wildcard bound
        type_argument_index 0x00
      type_index          0x0012            La/Note;
      num_element_value_pairs 0x0000
    attribute_name        0x0010            // - AnnotationDefault -
    attribute_length      0x00000006
    tag                   0x5B              '[' array
      num_values          0x0001
        tag               0x73              's' String
          const_value_index 0x0015          hi
    attribute_name        0x0008            // - Record -
    attribute_length      0x00000022
    components_count      0x0002
      name_index          0x001E            x
      descriptor_index    0x001F            I
      attributes_count    0x0002
        attribute_name    0x0011            // - Signature -
        attribute_length  0x00000002
        signature_index   0x001F            I
        attribute_name    0x000A            // - RuntimeVisibleAnnotations -
        attribute_length  0x00000006
        num_annotations   0x0001
          type_index      0x0012            La/Note;
          num_element_value_pairs 0x0000
      name_index          0x001E            x
      descriptor_index    0x0018            Ljava/lang/String;
      attributes_count    0x0000
    attribute_name        0x0009            // - Module -
    attribute_length      0x0000002C
    module_name_index     0x0019            Module: a.mod
    module_flags          0x0020            open
    module_version_index  0x001D            1.0
    requires_count        0x0001
      requires_index      0x0019            Module: a.mod
      requires_flags      0x8020            transitive mandated
      requires_version_index 0x0000
    exports_count         0x0001
      exports_index       0x001B            Package: a/pkg
      exports_flags       0x0000
      exports_to_count    0x0001
        exports_to_index  0x0019            Module: a.mod
    opens_count           0x0001
      opens_index         0x001B            Package: a/pkg
      opens_flags         0x1000            synthetic
      opens_to_count      0x0000
    uses_count            0x0001
      uses_index          0x0020            java/lang/String
    provides_count        0x0001
      provides_index      0x0020            java/lang/String
      provides_with_count 0x0001
        provides_with_index 0x0003          a/B
)");

// An element value `arrays` arrays deep: the boolean inside the innermost
// stands one level deeper still.
ClassBuilder nestedArrays(int arrays)
{
    ClassBuilder value;
    // Each level is an array of exactly one value, which is the next level. No bytes close an
    // array, since the counts alone give its end. For arrays = 2 the tags are '[', '[', 'Z' and
    // the body is 3 + 3 + 3 = 9 bytes; for 0 it is the boolean alone.
    for (int level = 0; level < arrays; ++level)
        value.u1('[').u2(1);
    value.u1('Z').u2(Int42);
    return value;
}
}  // namespace

TEST(LayoutAttributes, OneOfEachListsFieldByFieldAndComesBack)
{
    // Built once and shared by both styles, so the two listings and both round trips are checked
    // against the same class.
    const std::vector<std::uint8_t> bytes = layoutClass(oneOfEach());
    for (bool braced : {true, false}) {
        SCOPED_TRACE(braced ? "braced" : "flat");
        const MemoryRun run = runInMemory(bytes, braced, Reading::Current);
        // The goldens hold the attributes alone, so that part is taken from the listing before it
        // is compared.
        EXPECT_EQ(fixture::methodAttributes(run.listing), braced ? oneOfEachBraced : oneOfEachFlat);
        EXPECT_EQ(run.status, 0);
        // Malformed bodies are reported on the console, as the next test shows. An empty console
        // means that none of these was taken for one.
        EXPECT_EQ(run.console, "");
        // The listing has to carry every byte, for the class written back is compared whole and
        // not just its attributes.
        EXPECT_EQ(run.code, bytesAsString(bytes));
    }
}

// A body that does not follow its layout is listed as raw bytes under the
// marker, reported once with why, and written back as it was; the rest of
// the class reads on.
TEST(LayoutAttributes, BodiesThatDoNotFollowTheirLayoutAreKeptRaw)
{
    // With maxValueNesting arrays the boolean inside lies one level beyond the limit. The message
    // expected for this case spells the limit out as 64, so it has to change together with the
    // constant.
    const ClassBuilder deepArrays = nestedArrays(maxValueNesting);
    struct Case {
        const char* what;
        std::uint16_t name;
        ClassBuilder body;
        // Only the middle of the message: the check at the end of the loop adds the space before
        // it and the ending that all cases share.
        std::string why;
    };
    // Each body breaks one rule. The unknown kinds stop at the byte that names the kind, so the
    // message lists the accepted ranges. "count beyond the body" claims two frames, but the first
    // uses up the third and last byte. "a byte left over" reads its zero count from two bytes and
    // leaves the third. The last two sizes come from attribute_length, which is correct in both;
    // it is the content that disagrees with it.
    const std::vector<Case> cases = {
        {"reserved frame type", StackMapTable, ClassBuilder().u2(1).u1(0x80),
         "holds an unknown frame_type 0x80, where 0x00 to 0x7F or 0xF7 to 0xFF was expected"},
        {"unknown verification type", StackMapTable, ClassBuilder().u2(1).u1(0xFC).u2(0).u1(9),
         "holds an unknown local 0x09, where 0x00 to 0x08 was expected"},
        {"unknown element tag", AnnotationDefault, ClassBuilder().u1('x').u2(0),
         "holds an unknown tag 0x78, where 0x40, 0x42 to 0x44, 0x46, 0x49 to 0x4A, 0x53, 0x5A to 0x5B, 0x63, 0x65 "
         "or 0x73 was expected"},
        {"unknown target type", VisibleType, ClassBuilder().u2(1).u1(0x20).u1(0).u2(NoteType).u2(0),
         "holds an unknown target_type 0x20, where 0x00 to 0x01, 0x10 to 0x17 or 0x40 to 0x4B was expected"},
        {"count beyond the body", StackMapTable, ClassBuilder().u2(2).u1(5),
         "needs more than the 3 bytes that its attribute_length 0x00000003 gives"},
        {"a byte left over", Invisible, ClassBuilder().u2(0).u1(0),
         "ends 1 byte before the end that its attribute_length 0x00000003 gives"},
        {"element values nested too deep", AnnotationDefault, deepArrays, "nests deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The Signature after the bad attribute shows that reading goes on at the right place: the
        // length in the header, and not the broken body, says where the next attribute starts.
        const std::vector<std::uint8_t> bytes = layoutClass({attribute(c.name, c.body), attribute(Signature, ClassBuilder().u2(SigI))});
        const MemoryRun run = runInMemory(bytes, false, Reading::Current);
        // A body kept raw is no failure, so the run still ends with status 0.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.code, bytesAsString(bytes));
        const std::string attributes = fixture::methodAttributes(run.listing);
        EXPECT_NE(attributes.find(" - ? <--"), std::string::npos) << attributes;
        EXPECT_NE(attributes.find("// - Signature -"), std::string::npos) << attributes;
        // The text is cut off right after "0x", which leaves the offset itself unchecked, so the
        // cases do not depend on where the attribute lies in the class.
        EXPECT_NE(run.console.find(" " + c.why + "; listed as raw bytes with ? <-- (at offset 0x"), std::string::npos)
            << run.console;
    }
}

// Record components hold attributes, a Record among them too: nested past
// the limit, the innermost is held raw, so nothing recurses without bound.
TEST(LayoutAttributes, RecordsNestedDeepStopAtTheLimit)
{
    std::vector<std::uint8_t> nested = attribute(Signature, ClassBuilder().u2(SigI));
    // Wraps from the inside out: each pass makes the record so far the only attribute of a new
    // one's only component. A level adds 14 bytes, 6 of header and 8 of body, so the 8 bytes of
    // the Signature grow to 568.
    for (int level = 0; level < 40; ++level)
        nested = attribute(Record, ClassBuilder().u2(1).u2(NameX).u2(SigI).u2(1).raw(nested));
    const std::vector<std::uint8_t> bytes = layoutClass({nested});
    const MemoryRun run = runInMemory(bytes, true, Reading::Current);
    EXPECT_EQ(run.status, 0);
    // Unlike element values nested too deep, records past the limit are not reported.
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.code, bytesAsString(bytes));
    const std::string attributes = fixture::methodAttributes(run.listing);
    // Of the 40 records the outer 32 are listed field by field. The 33rd is shown as a generic
    // attribute whose bytes contain the other seven and the Signature, so their titles do not
    // appear. The generic title has a different form and is not counted here.
    EXPECT_EQ(countOf(attributes, "// - Record -"), 32u);
    EXPECT_NE(attributes.find("// - Generic attribute: 'Record' -"), std::string::npos);
}

// Element values nest level by level up to the limit and are listed whole;
// one level more holds the attribute raw (see the test above).
TEST(LayoutAttributes, ElementValuesNestUpToTheLimit)
{
    // One array fewer than the limit puts the boolean exactly on the last level allowed, the other
    // side of the boundary from the case kept raw.
    const std::vector<std::uint8_t> bytes =
        layoutClass({attribute(AnnotationDefault, nestedArrays(maxValueNesting - 1))});
    const MemoryRun run = runInMemory(bytes, true, Reading::Current);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.code, bytesAsString(bytes));
    const std::string attributes = fixture::methodAttributes(run.listing);
    // Counting the arrays and the one boolean shows that no level was dropped or shortened, which
    // the round trip alone would not tell.
    EXPECT_EQ(countOf(attributes, "'[' array"), static_cast<std::size_t>(maxValueNesting - 1));
    EXPECT_EQ(countOf(attributes, "'Z' boolean"), 1u);
    EXPECT_EQ(attributes.find("? <--"), std::string::npos);
}

namespace {
// The Integer entries of the narrower element types are shown as values of
// their type: a boolean, a character as a text shows it, a signed byte or
// short; a value the type cannot hold as the entry is described.
TEST(LayoutAttributes, NarrowElementValuesAreShownByTheirType)
{
    ClassBuilder pool;
    // Cases refer to these by position, so a new value belongs at the end. Several lie just past a
    // type's range: 2 for a boolean, 0x10000 for a character, -129 for a byte; 40000 is above the
    // 32767 of a short.
    const std::int32_t values[] = {0, 1, 2, 'x', '\n', 0xE9, 0x10000, -3, -129, -300, 40000};
    for (std::int32_t value : values)
        pool.integer(static_cast<std::uint32_t>(value));
    // Turns a position in values into a pool index, relying on layoutClass to put the extra
    // entries at PoolCount: position 7, the -3, is entry 41.
    const auto at = [](std::size_t i) { return static_cast<std::uint16_t>(PoolCount + i); };
    // The number in a case is a position in values and not the value itself. Entry 7 is used
    // twice: under 'B' it is shown as -3, under 'I' as "Integer: -3". The character 0xE9 is
    // expected as the two UTF-8 bytes C3 A9, and the line feed as a backslash and an n.
    const struct {
        char tag;
        std::size_t value;
        const char* shown;
    } cases[] = {
        {'Z', 0, "false"},       {'Z', 1, "true"},          {'Z', 2, "Integer: 2"},
        {'C', 3, "'x'"},         {'C', 4, "'\\n'"},         {'C', 5, "'\xC3\xA9'"},
        {'C', 6, "Integer: 65536"},
        {'B', 7, "-3"},          {'B', 8, "Integer: -129"}, {'S', 9, "-300"},
        {'S', 10, "Integer: 40000"}, {'I', 7, "Integer: -3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::vector<std::uint8_t> bytes = layoutClass(
            {attribute(AnnotationDefault, ClassBuilder().u1(static_cast<std::uint8_t>(c.tag)).u2(at(c.value)))}, pool,
            static_cast<std::uint16_t>(std::size(values)));
        const MemoryRun run = runInMemory(bytes, false, Reading::Current);
        // A value outside its type's range is still well formed, so it is described without a
        // report and the attribute is not kept raw.
        EXPECT_EQ(run.console, "");
        const std::string attributes = fixture::methodAttributes(run.listing);
        // The newline ties the text to the end of its line, so an expected -300 would not be met
        // by a longer number that starts the same way.
        std::string line(1, ' ');
        line += c.shown;
        line += '\n';
        EXPECT_NE(attributes.find(line), std::string::npos) << attributes;
        EXPECT_EQ(run.code, bytesAsString(bytes));
    }
}
}  // namespace
