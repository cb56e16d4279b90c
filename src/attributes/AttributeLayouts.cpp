/*
 * Describes the body of each attribute as constant data: parts name the fields in file order with
 * their width and how their value is shown, layouts wrap the parts, and tagged unions choose a
 * layout by the tag's value. Small layouts are built first and larger ones point at them, so a
 * definition has to come after what it refers to, or after a declaration of it. The layouts at the
 * end, made by topLayout, are the ones that the table of attribute kinds points at. Their length
 * rules let the reader compare attribute_length with the count before it parses. The asserts check
 * those rules at compile time, with no work at run time.
 */
#include "attributes/AttributeLayouts.h"

#include <iterator>

// Each layout is built from the layouts it holds, defined above it; the two
// that hold each other (an annotation in an element value, element values
// in an annotation) are declared first.
namespace layouts {
namespace {
using K = PartKind;
using S = Says;

// StackMapTable: frames of verification types.
constexpr Part classPart[] = {{K::Field, "cpool_index", 2, S::ClassName}};
// Used only for tag 7, whose pool index follows the tag byte.
constexpr Layout objectType{classPart};
constexpr Part offsetPart[] = {{K::Field, "offset", 2, S::Decimal}};
// Shared by the uninitialized verification type and the type annotation targets 0x43 to 0x46, so a
// change to its label or format shows in both listings.
constexpr Layout offsetOnly{offsetPart};
// Each row gives the first and last tag it covers, both included, then the name and, where bytes
// follow the tag, their layout. Tags 0 to 6 are complete in one byte; 7 and 8 take two more. So 07
// 00 05 is one object type of three bytes, while 01 is a whole integer type.
constexpr Case verificationCases[] = {
    {0, 0, "top"},  {1, 1, "integer"}, {2, 2, "float"},
    {3, 3, "double"}, {4, 4, "long"}, {5, 5, "null"},
    {6, 6, "uninitialized_this"}, {7, 7, "object", &objectType}, {8, 8, "uninitialized", &offsetOnly},
};
// Locals and stack items share one set of cases and differ only in the label, so a new
// verification type has to be added in just one place.
constexpr Part localPart[] = {{K::Union, "local", 1, S::Nothing, nullptr, verificationCases}};
constexpr Layout local{localPart};
constexpr Part stackItemPart[] = {{K::Union, "stack_item", 1, S::Nothing, nullptr, verificationCases}};
constexpr Layout stackItem{stackItemPart};

// The frame layouts that store their delta start with this part. The class file format places a
// frame at the previous frame's offset plus the delta plus one, except the first, whose delta is
// its offset.
constexpr Part deltaPart = {K::Field, "offset_delta", 2, S::FrameDelta};
// No delta part here: for types 64 to 127 the delta is held in the frame type itself, and only the
// stack item follows.
constexpr Part oneStackItemParts[] = {{K::Nested, "", 0, S::Nothing, &stackItem}};
constexpr Layout oneStackItem{oneStackItemParts};
// Type 247 is for deltas too large for the type byte: the delta is stored in two bytes ahead of
// the one stack item.
constexpr Part extendedOneStackItemParts[] = {deltaPart, {K::Nested, "", 0, S::Nothing, &stackItem}};
constexpr Layout extendedOneStackItem{extendedOneStackItemParts};
// Enough for the chop frames and the extended same frame: the number of locals removed is told by
// the type (251 less the type, so 248 removes 3) and is not stored.
constexpr Part deltaParts[] = {deltaPart};
constexpr Layout deltaOnly{deltaParts};
// An append frame adds as many locals as its type is above 251.
constexpr Part appendParts[] = {deltaPart, {K::Table, "locals", 0, S::Nothing, &local}};
// The table's count has width 0 because the file stores no count for it; the number comes from the
// frame type and the 251 in the case row. Type 253 gives 253 - 251 = 2 locals after the delta.
constexpr Layout append{appendParts};
// A full frame replaces all the locals and the stack, so both tables store their own two-byte
// count, and either may be zero.
constexpr Part fullParts[] = {deltaPart,
                          {K::Table, "number_of_locals", 2, S::Nothing, &local},
                          {K::Table, "number_of_stack_items", 2, S::Nothing, &stackItem}};
constexpr Layout full{fullParts};
// The ranges do not overlap, and types 128 to 246 match no row, as the class file format reserves
// them. The number after the layout is what is taken from the type: type 70 carries the delta 70 -
// 64 = 6, and type 10 in the first row carries 10 - 0 = 10. The rows ending in true are just the
// two whose delta lies in the type and has no field of its own.
constexpr Case frameCases[] = {
    {0, 63, "same", nullptr, 0, true},
    {64, 127, "same_locals_1_stack_item", &oneStackItem, 64, true},
    {247, 247, "same_locals_1_stack_item_extended", &extendedOneStackItem},
    {248, 248, "chop 3", &deltaOnly},
    {249, 249, "chop 2", &deltaOnly},
    {250, 250, "chop 1", &deltaOnly},
    {251, 251, "same_frame_extended", &deltaOnly},
    {252, 252, "append 1", &append, 251},
    {253, 253, "append 2", &append, 251},
    {254, 254, "append 3", &append, 251},
    {255, 255, "full_frame", &full},
};
constexpr Part framePart[] = {{K::Union, "frame_type", 1, S::Nothing, nullptr, frameCases}};
constexpr Layout frame{framePart};
// Frames vary in size, so the count alone cannot give the length of the table's body.
constexpr Part stackMapTableParts[] = {{K::Table, "number_of_entries", 2, S::Nothing, &frame}};

// Annotations and their element values.
extern const Layout elementValue;
// Without extern a const object would need its initialiser here. Until the definitions below, only
// the addresses of these two can be used in constant expressions, not their contents; that is
// enough for the layouts in between to point at them.
extern const Layout annotation;
constexpr Part constantParts[] = {{K::Field, "const_value_index", 2, S::Constant}};
constexpr Layout constant{constantParts};
// The Integer entries of the narrower types, shown as values of their type.
constexpr Part booleanParts[] = {{K::Field, "const_value_index", 2, S::BooleanValue}};
constexpr Layout booleanConstant{booleanParts};
constexpr Part charParts[] = {{K::Field, "const_value_index", 2, S::CharValue}};
constexpr Layout charConstant{charParts};
constexpr Part byteParts[] = {{K::Field, "const_value_index", 2, S::ByteValue}};
constexpr Layout byteConstant{byteParts};
constexpr Part shortParts[] = {{K::Field, "const_value_index", 2, S::ShortValue}};
constexpr Layout shortConstant{shortParts};
// The index leads straight to a Utf8 entry and not to a String entry, so this cannot share the
// layout of the other constants.
constexpr Part stringParts[] = {{K::Field, "const_value_index", 2, S::Utf8}};
constexpr Layout string{stringParts};
// The first index is the descriptor of the enum's type, the second the simple name of the
// constant; both are Utf8 entries.
constexpr Part enumParts[] = {{K::Field, "type_name_index", 2, S::Utf8}, {K::Field, "const_name_index", 2, S::Utf8}};
constexpr Layout enumConstant{enumParts};
// Holds a Utf8 descriptor and not a Class entry, which is how void.class can be written, as V.
constexpr Part classInfoParts[] = {{K::Field, "class_info_index", 2, S::Utf8}};
constexpr Layout classInfo{classInfoParts};
// Closes the loop: an annotation holds pairs, a pair an element value, and an element value may be
// an annotation again. The part has no label or count because the nested fields follow the tag
// directly.
constexpr Part annotationValueParts[] = {{K::Nested, "", 0, S::Nothing, &annotation}};
constexpr Layout annotationValue{annotationValueParts};
// Every element carries a tag of its own. An empty array is still three bytes: the tag '[' and a
// two-byte count of zero.
constexpr Part arrayParts[] = {{K::Table, "num_values", 2, S::Nothing, &elementValue}};
constexpr Layout array{arrayParts};
// Tags are ASCII characters and case matters: 'S' is a short and 's' a String, 'C' a char and 'c'
// a class. Each row covers one tag, so 73 00 0A reads as a String whose text is pool entry 10.
constexpr Case elementCases[] = {
    {'@', '@', "'@' annotation", &annotationValue},
    {'B', 'B', "'B' byte", &byteConstant},
    {'C', 'C', "'C' char", &charConstant},
    {'D', 'D', "'D' double", &constant},
    {'F', 'F', "'F' float", &constant},
    {'I', 'I', "'I' int", &constant},
    {'J', 'J', "'J' long", &constant},
    {'S', 'S', "'S' short", &shortConstant},
    {'Z', 'Z', "'Z' boolean", &booleanConstant},
    {'[', '[', "'[' array", &array},
    {'c', 'c', "'c' class", &classInfo},
    {'e', 'e', "'e' enum", &enumConstant},
    {'s', 's', "'s' String", &string},
};
constexpr Part elementValueParts[] = {{K::Union, "tag", 1, S::Nothing, nullptr, elementCases}};
constexpr Layout elementValue{elementValueParts};
// The smallest pair is five bytes: the name index, a tag and one two-byte index or count.
constexpr Part pairParts[] = {{K::Field, "element_name_index", 2, S::Utf8}, {K::Nested, "", 0, S::Nothing, &elementValue}};
constexpr Layout pair{pairParts};
// An annotation without elements is four bytes, the type index and a count of zero. The last two
// parts of a type annotation repeat these two, so a change here is needed there as well.
constexpr Part annotationParts[] = {{K::Field, "type_index", 2, S::Utf8},
                                {K::Table, "num_element_value_pairs", 2, S::Nothing, &pair}};
constexpr Layout annotation{annotationParts};
// Used twice: as the whole body of the RuntimeVisibleAnnotations and RuntimeInvisibleAnnotations
// attributes, and as the record of one parameter in the parameter forms.
constexpr Part annotationsParts[] = {{K::Table, "num_annotations", 2, S::Nothing, &annotation}};
constexpr Layout parameter{annotationsParts};
// The count of parameters is one byte, unlike the annotation counts. A parameter without
// annotations still takes two bytes, its zero count, which keeps the later ones in position.
constexpr Part parameterAnnotationsParts[] = {{K::Table, "num_parameters", 1, S::Nothing, &parameter}};
constexpr Part annotationDefaultParts[] = {{K::Nested, "", 0, S::Nothing, &elementValue}};

// Type annotations: where the type is, the path into it, and the annotation.
constexpr Part typeParameterParts[] = {{K::Field, "type_parameter_index", 1}};
constexpr Layout typeParameter{typeParameterParts};
// In the class file format 65535 stands for the extends clause; other values index the interfaces.
constexpr Part supertypeParts[] = {{K::Field, "supertype_index", 2}};
constexpr Layout supertype{supertypeParts};
constexpr Part boundParts[] = {{K::Field, "type_parameter_index", 1}, {K::Field, "bound_index", 1}};
constexpr Layout bound{boundParts};
constexpr Part formalParameterParts[] = {{K::Field, "formal_parameter_index", 1}};
constexpr Layout formalParameter{formalParameterParts};
constexpr Part throwsParts[] = {{K::Field, "throws_type_index", 2}};
constexpr Layout throwsType{throwsParts};
constexpr Part localRangeParts[] = {
    {K::Field, "start_pc", 2, S::Decimal}, {K::Field, "length", 2, S::Decimal}, {K::Field, "index", 2, S::Decimal}};
constexpr Layout localRange{localRangeParts};
// A table, because one variable may be live in several separate code ranges, each of six bytes.
constexpr Part localVariableParts[] = {{K::Table, "table_length", 2, S::Nothing, &localRange}};
constexpr Layout localVariable{localVariableParts};
// An index into the exception table of the enclosing Code attribute, not a code offset, so it is
// not given the decimal form that offsets have here.
constexpr Part catchParts[] = {{K::Field, "exception_table_index", 2}};
constexpr Layout catchTarget{catchParts};
constexpr Part typeArgumentParts[] = {{K::Field, "offset", 2, S::Decimal}, {K::Field, "type_argument_index", 1}};
constexpr Layout typeArgument{typeArgumentParts};
// The tag decides how many bytes come before the path: none for 0x13 to 0x15, one for 0x16, three
// for 0x47 to 0x4B, and for 0x40 and 0x41 two plus six for each range. A wrong layout in a row
// would shift the path and the annotation after it. Values between the groups, such as 0x18 to
// 0x3F, match no row.
constexpr Case targetCases[] = {
    {0x00, 0x00, "class type parameter", &typeParameter},
    {0x01, 0x01, "method type parameter", &typeParameter},
    {0x10, 0x10, "supertype", &supertype},
    {0x11, 0x11, "class type parameter bound", &bound},
    {0x12, 0x12, "method type parameter bound", &bound},
    {0x13, 0x13, "field or record component"},
    {0x14, 0x14, "method return or new object"},
    {0x15, 0x15, "method receiver"},
    {0x16, 0x16, "formal parameter", &formalParameter},
    {0x17, 0x17, "throws", &throwsType},
    {0x40, 0x40, "local variable", &localVariable},
    {0x41, 0x41, "resource variable", &localVariable},
    {0x42, 0x42, "exception parameter", &catchTarget},
    {0x43, 0x43, "instanceof", &offsetOnly},
    {0x44, 0x44, "new", &offsetOnly},
    {0x45, 0x45, "constructor reference", &offsetOnly},
    {0x46, 0x46, "method reference", &offsetOnly},
    {0x47, 0x47, "cast", &typeArgument},
    {0x48, 0x48, "constructor call type argument", &typeArgument},
    {0x49, 0x49, "method call type argument", &typeArgument},
    {0x4A, 0x4A, "constructor reference type argument", &typeArgument},
    {0x4B, 0x4B, "method reference type argument", &typeArgument},
};
// The cases have names only. The argument index is a part of the step itself and is present for
// every kind, so a step is always two bytes, though the index has a meaning only for kind 3.
constexpr Case pathKindCases[] = {{0, 0, "array"}, {1, 1, "nested"}, {2, 2, "wildcard bound"}, {3, 3, "type argument"}};
constexpr Part pathStepParts[] = {{K::Union, "type_path_kind", 1, S::Nothing, nullptr, pathKindCases},
                              {K::Field, "type_argument_index", 1}};
constexpr Layout pathStep{pathStepParts};
// The target and the path come before the annotation's own fields. The shortest entry is six
// bytes: a target such as 0x13, a path length of 0, the type index and a pair count of 0.
constexpr Part typeAnnotationParts[] = {{K::Union, "target_type", 1, S::Nothing, nullptr, targetCases},
                                    {K::Table, "path_length", 1, S::Nothing, &pathStep},
                                    {K::Field, "type_index", 2, S::Utf8},
                                    {K::Table, "num_element_value_pairs", 2, S::Nothing, &pair}};
constexpr Layout typeAnnotation{typeAnnotationParts};
constexpr Part typeAnnotationsParts[] = {{K::Table, "num_annotations", 2, S::Nothing, &typeAnnotation}};

// The attributes of a field or two.
constexpr Part sourceFileParts[] = {{K::Field, "source_file_index", 2, S::SlashedUtf8}};
constexpr Part constantValueParts[] = {{K::Field, "constant_value_index", 2, S::Constant}};
constexpr Part signatureParts[] = {{K::Field, "signature_index", 2, S::Utf8}};
constexpr Part nestHostParts[] = {{K::Field, "host_class_index", 2, S::ClassName}};
constexpr Part moduleMainClassParts[] = {{K::Field, "main_class_index", 2, S::ClassName}};
// Method index 0: the class is not enclosed by a method.
constexpr Part enclosingMethodParts[] = {{K::Field, "class_index", 2, S::ClassName},
                                         {K::Field, "method_index", 2, S::OptionalConstant}};

// The attributes of a count and a table. The indices of a list stand alone
// at the value column.
constexpr Part thrownParts[] = {{K::Field, "", 2, S::CurrentClassName}};
constexpr Layout thrown{thrownParts};
// A body with three exceptions is 2 + 3 * 2 = 8 bytes.
constexpr Part exceptionsParts[] = {{K::List, "number_of_exceptions", 2, S::Nothing, &thrown}};
// Same shape as the thrown entry but with another way of showing the class, so the two cannot be
// merged without changing a listing.
constexpr Part memberParts[] = {{K::Field, "", 2, S::ClassName}};
constexpr Layout member{memberParts};
// PermittedSubclasses is read with this layout too, so the label has to suit both attributes.
constexpr Part nestMembersParts[] = {{K::List, "number_of_classes", 2, S::Nothing, &member}};
constexpr Part packageParts[] = {{K::Field, "", 2, S::Constant}};
constexpr Layout package{packageParts};
constexpr Part modulePackagesParts[] = {{K::List, "package_count", 2, S::Nothing, &package}};
constexpr Part lineParts[] = {{K::Field, "start_pc ", 2, S::CurrentDecimal},
                              {K::Field, "linenumber ", 2, S::CurrentDecimal}};
// The spaces at the end of labels here and in similar tables are part of the label text; code that
// compares labels has to allow for them.
constexpr Layout line{lineParts};
constexpr Part lineNumberTableParts[] = {{K::Table, "line_number_table_length", 2, S::Nothing, &line}};
// Index 0 is legal in outer_class and inner_class_name: no outer class, an
// anonymous class.
constexpr Part innerClassParts[] = {{K::Field, "inner_class ", 2, S::ClassName},
                                    {K::Field, "outer_class ", 2, S::OptionalClassName},
                                    {K::Field, "inner_class_name ", 2, S::OptionalUtf8},
                                    {K::Field, "inner_class_access_flags ", 2, S::InnerClassFlags}};
constexpr Layout innerClass{innerClassParts};
// Entries are eight bytes, so three inner classes make a body of 2 + 3 * 8 = 26 bytes.
constexpr Part innerClassesParts[] = {{K::Table, "number_of_classes", 2, S::Nothing, &innerClass}};
// Index 0 is legal in name_index: a parameter with no name.
constexpr Part parameterParts[] = {{K::Field, "name_index ", 2, S::OptionalUtf8},
                                   {K::Field, "access_flags ", 2, S::ParameterFlags}};
constexpr Layout methodParameter{parameterParts};
// The count is one byte wide here: two parameters make 1 + 2 * 4 = 9 bytes.
constexpr Part methodParametersParts[] = {{K::Table, "parameters_count", 1, S::Nothing, &methodParameter}};

// BootstrapMethods: the method handles and static arguments that dynamic
// call sites and constants start from.
constexpr Part argumentParts[] = {{K::Field, "", 2, S::Constant}};
constexpr Layout argument{argumentParts};
// An entry is four bytes plus two for each argument, so entries differ in size and the number of
// methods does not give the body's length.
constexpr Part bootstrapMethodParts[] = {{K::Field, "bootstrap_method_ref ", 2, S::Constant},
                                         {K::List, "num_bootstrap_arguments ", 2, S::Nothing, &argument}};
constexpr Layout bootstrapMethod{bootstrapMethodParts};
constexpr Part bootstrapMethodsParts[] = {{K::Table, "num_bootstrap_methods", 2, S::Nothing, &bootstrapMethod}};

// Both local variable tables: the entries' code ranges, names, signatures
// (plain or generic) and slots.
constexpr Part localVariableEntryParts[] = {{K::Field, "start_pc ", 2, S::CurrentDecimal},
                                            {K::Field, "length   ", 2, S::CurrentDecimal},
                                            {K::Field, "name_index ", 2, S::Utf8},
                                            {K::Field, "signature_index ", 2, S::Utf8},
                                            {K::Field, "slot ", 2, S::CurrentDecimal}};
constexpr Layout localVariableEntry{localVariableEntryParts};
// True when the entry's part at the position of `field` has a label that starts with `name`. It
// compares the start only, because the labels are padded with spaces, as in "length   ".
constexpr bool labelled(LocalVariableField field, std::string_view name)
{
    return localVariableEntryParts[static_cast<std::size_t>(field)].label.starts_with(name);
}
// Ties the enumerators to positions in the entry: moving, adding or removing a field without the
// same change to LocalVariableField stops the build. The size is compared first, so the labels are
// looked at only when the counts agree.
static_assert(std::size(localVariableEntryParts) == static_cast<std::size_t>(LocalVariableField::Count) &&
                  labelled(LocalVariableField::StartPc, "start_pc") && labelled(LocalVariableField::Length, "length") &&
                  labelled(LocalVariableField::NameIndex, "name_index") &&
                  labelled(LocalVariableField::SignatureIndex, "signature_index") &&
                  labelled(LocalVariableField::Slot, "slot"),
              "LocalVariableField must follow the entry's fields");
constexpr Part localVariableTableParts[] = {
    {K::Table, "local_variable_table_length", 2, S::Nothing, &localVariableEntry}};
// Differs from the plain table only in the label of its count; the entries have the same five
// fields.
constexpr Part localVariableTypeTableParts[] = {
    {K::Table, "local_variable_type_table_length", 2, S::Nothing, &localVariableEntry}};

// Record: its components, each with attributes of its own.
constexpr Part componentParts[] = {{K::Field, "name_index", 2, S::Utf8},
                               {K::Field, "descriptor_index", 2, S::Utf8},
                               {K::Attributes, "attributes_count", 2}};
constexpr Layout component{componentParts};
// Each component ends with an attribute list, so a Record can hold attributes that hold others.
// That is why its row among the kinds is marked as holding attributes and has to keep its body,
// and why findKind holds it raw once the nesting reaches maxCodeNesting.
constexpr Part recordParts[] = {{K::Table, "components_count", 2, S::Nothing, &component}};

// Module: what it requires, exports, opens, uses and provides.
constexpr Part requiresParts[] = {{K::Field, "requires_index", 2, S::Constant},
                              {K::Field, "requires_flags", 2, S::RequiresFlags},
                              {K::Field, "requires_version_index", 2, S::OptionalUtf8}};
// Named `required` because `requires` is a C++20 keyword.
constexpr Layout required{requiresParts};
constexpr Part exportsToParts[] = {{K::Field, "exports_to_index", 2, S::Constant}};
constexpr Layout exportsTo{exportsToParts};
// A count of zero here means that the package is exported to every module, not to none.
constexpr Part exportsParts[] = {{K::Field, "exports_index", 2, S::Constant},
                             {K::Field, "exports_flags", 2, S::ExportsFlags},
                             {K::Table, "exports_to_count", 2, S::Nothing, &exportsTo}};
constexpr Layout exports{exportsParts};
constexpr Part opensToParts[] = {{K::Field, "opens_to_index", 2, S::Constant}};
constexpr Layout opensTo{opensToParts};
// Opens entries have the same shape and flags as exports entries and differ only in their labels.
constexpr Part opensParts[] = {{K::Field, "opens_index", 2, S::Constant},
                           {K::Field, "opens_flags", 2, S::ExportsFlags},
                           {K::Table, "opens_to_count", 2, S::Nothing, &opensTo}};
constexpr Layout opens{opensParts};
constexpr Part usesParts[] = {{K::Field, "uses_index", 2, S::ClassName}};
constexpr Layout uses{usesParts};
constexpr Part providesWithParts[] = {{K::Field, "provides_with_index", 2, S::ClassName}};
constexpr Layout providesWith{providesWithParts};
constexpr Part providesParts[] = {{K::Field, "provides_index", 2, S::ClassName},
                              {K::Table, "provides_with_count", 2, S::Nothing, &providesWith}};
constexpr Layout provides{providesParts};
// All five tables store a count even when empty, so the shortest Module body is 16 bytes: three
// two-byte fields and five zero counts. The version index may be 0, which is why it is shown as
// optional.
constexpr Part moduleParts[] = {{K::Field, "module_name_index", 2, S::Constant},
                            {K::Field, "module_flags", 2, S::ModuleFlags},
                            {K::Field, "module_version_index", 2, S::OptionalUtf8},
                            {K::Table, "requires_count", 2, S::Nothing, &required},
                            {K::Table, "exports_count", 2, S::Nothing, &exports},
                            {K::Table, "opens_count", 2, S::Nothing, &opens},
                            {K::Table, "uses_count", 2, S::Nothing, &uses},
                            {K::Table, "provides_count", 2, S::Nothing, &provides}};

// Code: the limits, the bytecode, the exception table and the attributes.
// The current reading shows the pcs of a handler in decimal too, and the
// class it catches.
constexpr Part handlerParts[] = {{K::Field, "start_pc ", 2, S::CurrentDecimal},
                                 {K::Field, "end_pc ", 2, S::CurrentDecimal},
                                 {K::Field, "handler_pc ", 2, S::CurrentDecimal},
                                 {K::Field, "catch_type ", 2, S::CaughtClass}};
constexpr Layout handler{handlerParts};
// The order is that of the file: code_length must be read before the bytecode it measures, and the
// handlers follow directly after it. The handler table is written with named members, so those it
// leaves out, the width of its count among them, take the defaults of Part.
constexpr Part codeParts[] = {{K::Field, "max_stack", 2},
                              {K::Field, "max_locals", 2},
                              {K::Bytes, "code_length", 4, S::Instructions},
                              {.kind = K::Table, .label = "excep_length", .inner = &handler, .block = true},
                              {K::Attributes, "attributes_count", 2}};

// With no label and width 0, the run has no length field of its own: it fills the whole body, and
// its size is attribute_length.
constexpr Part sourceDebugExtensionParts[] = {{K::Bytes, "", 0, S::TextLines}};
constexpr Part rawBodyParts[] = {{K::Bytes, "", 0, S::RawBytes}};
}  // namespace

// From here on the layouts stand outside the unnamed namespace, since the table of kinds in
// another source file takes their addresses. A constexpr object has internal linkage by default,
// so a new one also needs an extern declaration seen before its definition.
constexpr Layout sourceFile = topLayout(sourceFileParts);
constexpr Layout constantValue = topLayout(constantValueParts);
constexpr Layout signature = topLayout(signatureParts);
constexpr Layout nestHost = topLayout(nestHostParts);
constexpr Layout moduleMainClass = topLayout(moduleMainClassParts);
constexpr Layout enclosingMethod = topLayout(enclosingMethodParts);
// No parts, for Deprecated and Synthetic, where the presence of the attribute is the whole
// message. The rule then gives 0 + 1 * 0 = 0 bytes, so hasItsLength accepts only an empty body.
constexpr Layout mark = topLayout({});
constexpr Layout exceptions = topLayout(exceptionsParts);
constexpr Layout lineNumberTable = topLayout(lineNumberTableParts);
constexpr Layout innerClasses = topLayout(innerClassesParts);
constexpr Layout nestMembers = topLayout(nestMembersParts);
constexpr Layout modulePackages = topLayout(modulePackagesParts);
constexpr Layout methodParameters = topLayout(methodParametersParts);
constexpr Layout bootstrapMethods = topLayout(bootstrapMethodsParts);
constexpr Layout localVariableTable = topLayout(localVariableTableParts);
constexpr Layout localVariableTypeTable = topLayout(localVariableTypeTableParts);
constexpr Layout stackMapTable = topLayout(stackMapTableParts);
constexpr Layout record = topLayout(recordParts);
constexpr Layout module = topLayout(moduleParts);
// The visible and invisible forms share one layout, here and in the next two; their rows among the
// kinds tell them apart by name and title.
constexpr Layout annotations = topLayout(annotationsParts);
constexpr Layout parameterAnnotations = topLayout(parameterAnnotationsParts);
constexpr Layout typeAnnotations = topLayout(typeAnnotationsParts);
constexpr Layout annotationDefault = topLayout(annotationDefaultParts);
constexpr Layout code = topLayout(codeParts);
constexpr Layout sourceDebugExtension = topLayout(sourceDebugExtensionParts);
constexpr Layout rawBody = topLayout(rawBodyParts);

// The length rules the parts give: fixed fields, a count and fixed records,
// and none for tagged or varying records.
static_assert(enclosingMethod.length.known && enclosingMethod.length.countBytes == 0 &&
              enclosingMethod.length.entryBytes == 4 && mark.length.known && mark.length.entryBytes == 0);
// The reader works out countBytes + entries * entryBytes: two local variables give 2 + 2 * 10 =
// 22. A changed field width in either record fails here instead of making hasItsLength turn down
// well-formed bodies.
static_assert(methodParameters.length.known && methodParameters.length.countBytes == 1 &&
              methodParameters.length.entryBytes == 4 && localVariableTable.length.entryBytes == 10);
// For these hasItsLength returns false, so their bodies are parsed inside a window that ends at
// attribute_length.
static_assert(!stackMapTable.length.known && !bootstrapMethods.length.known && !record.length.known &&
              !annotationDefault.length.known && !code.length.known && !sourceDebugExtension.length.known);
// Only a run of bytes without a count is a whole run. The bytecode in Code has a four-byte count
// and more parts after it, and a mark has no run at all.
static_assert(sourceDebugExtension.length.wholeRun && rawBody.length.wholeRun && !code.length.wholeRun &&
              !mark.length.wholeRun);
}  // namespace layouts
