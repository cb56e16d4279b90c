#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/ListingText.h"

// One small pool shared by the bytecode and attribute tests, and a class
// with a single method whose attributes a test chooses. A raw attribute
// named "End" closes the method, so that the method's attribute listing
// can be cut out of the whole class page.
namespace fixture {

// Code to MethodAB are the head that the current fixture's pool shares.
enum PoolIndex : std::uint16_t {
    Code = 1, End, ClassAB, NameAB, NameM, SigV, NatMV, MethodAB, NameF, SigI, NatFI, FieldAB, IfaceAB,
    ClassArr, NameArr, Int42, StrHi, TextHi, Long5, Float15 = 21, LocalVariableTable, LineNumberTable,
    Exceptions, SourceFile, ConstantValue, InnerClasses, NameX, SigJ, NameY, NameThis, SigThis, ClassABC,
    NameABC, NameC, NameSource, Double15, PoolCount = 39
};

inline ClassBuilder classHead()
{
    ClassBuilder b;
    b.header(PoolCount)
        .utf8("Code").utf8("End")
        .classRef(NameAB).utf8("a/B").utf8("m").utf8("()V").nameAndType(NameM, SigV).methodRef(ClassAB, NatMV)
        .utf8("f").utf8("I").nameAndType(NameF, SigI).fieldRef(ClassAB, NatFI).interfaceMethodRef(ClassAB, NatMV)
        .classRef(NameArr).utf8("[[I")
        .integer(42).string(TextHi).utf8("hi").longValue(0, 5).floatBits(0x3FC00000)
        .utf8("LocalVariableTable").utf8("LineNumberTable").utf8("Exceptions").utf8("SourceFile")
        .utf8("ConstantValue").utf8("InnerClasses")
        .utf8("x").utf8("J").utf8("y").utf8("this").utf8("La/B;")
        .classRef(NameABC).utf8("a/B$C").utf8("C").utf8("B.java").doubleBits(0x3FF80000, 0);
    return b;
}

// After the header and pool in `b`: no interfaces or fields, one method with
// `attributes` and then the "End" attribute, no class attributes. The pool
// holds "End" at index End, and m, ()V and a/B at NameM, SigV and ClassAB.
inline std::vector<std::uint8_t> methodClassAfter(ClassBuilder b, const std::vector<std::vector<std::uint8_t>>& attributes)
{
    b.classInfo(0x0001, ClassAB, ClassAB).u2(0).u2(0).u2(1);
    b.member(0x0001, NameM, SigV, static_cast<std::uint16_t>(attributes.size() + 1));
    for (const std::vector<std::uint8_t>& attribute : attributes)
        b.raw(attribute);
    b.attribute(End, {});
    b.u2(0);
    return b.bytes();
}

// The class of the fixture's pool around one method.
inline std::vector<std::uint8_t> methodClass(const std::vector<std::vector<std::uint8_t>>& attributes)
{
    return methodClassAfter(classHead(), attributes);
}

// Complete attribute bytes.
inline std::vector<std::uint8_t> codeAttribute(const std::vector<std::uint8_t>& bytecode,
                                               const std::vector<std::vector<std::uint8_t>>& nested = {},
                                               const std::vector<ClassBuilder::ExceptionEntry>& exceptions = {})
{
    return ClassBuilder().code(Code, bytecode, exceptions, nested).bytes();
}
inline std::vector<std::uint8_t> rawAttribute(std::uint16_t name, const ClassBuilder& body)
{
    return ClassBuilder().attribute(name, body.bytes()).bytes();
}

// An attribute whose body is a count and then rows of 16-bit values.
inline std::vector<std::uint8_t> tableAttribute(std::uint16_t name,
                                                const std::vector<std::vector<std::uint16_t>>& rows)
{
    ClassBuilder body;
    body.u2(static_cast<std::uint32_t>(rows.size()));
    for (const std::vector<std::uint16_t>& row : rows)
        for (std::uint16_t value : row)
            body.u2(value);
    return rawAttribute(name, body);
}

struct LocalVariable {
    std::uint16_t start_pc, length, name_index, signature_index, slot;
};
inline std::vector<std::uint8_t> localVariableTable(const std::vector<LocalVariable>& entries)
{
    ClassBuilder body;
    body.u2(static_cast<std::uint32_t>(entries.size()));
    for (const LocalVariable& e : entries)
        body.u2(e.start_pc).u2(e.length).u2(e.name_index).u2(e.signature_index).u2(e.slot);
    return rawAttribute(LocalVariableTable, body);
}

// The lines of the method's attribute listing: from the first
// "attribute_name" line up to the "End" attribute, which is left out.
inline std::string methodAttributes(const std::string& listing)
{
    std::size_t first = listing.find("attribute_name");
    if (first == std::string::npos)
        return "(no attribute in the listing)";
    first = listing.rfind('\n', first) + 1;
    std::size_t end = listing.find("// - Generic attribute: 'End' -", first);
    if (end == std::string::npos)
        return "(no End attribute in the listing)";
    end = listing.rfind('\n', end) + 1;
    return listing.substr(first, end - first);
}

// A listing of a class with one method, in memory, and the method's
// attribute lines.
struct MethodRun {
    MemoryRun run;
    std::string attributes;   // the method's attribute lines
};
inline MethodRun runMethodClass(const std::vector<std::uint8_t>& bytes, bool braced,
                                Reading reading = Reading::Early)
{
    MethodRun result{runInMemory(bytes, braced, reading), {}};
    result.attributes = methodAttributes(result.run.listing);
    return result;
}
// The class of the fixture's pool around one method, listed.
inline MethodRun runMethod(const std::vector<std::vector<std::uint8_t>>& attributes, bool braced,
                           Reading reading = Reading::Early)
{
    return runMethodClass(methodClass(attributes), braced, reading);
}

}  // namespace fixture
