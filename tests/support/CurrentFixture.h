#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/Phases.h"
#include "support/ClassBuilder.h"
#include "support/MethodFixture.h"

// A pool that names every attribute the current reading recognises, and a
// class with one method whose attributes a test chooses, closed by the raw
// attribute "End" as in the method fixture.
namespace current {

// The pool starts with the method fixture's head, Code to MethodAB; its own
// entries follow.
using fixture::Code, fixture::End, fixture::ClassAB, fixture::NameAB, fixture::NameM, fixture::SigV,
    fixture::NatMV, fixture::MethodAB;
using fixture::MethodRun;

enum PoolIndex : std::uint16_t {
    ClassABC = fixture::MethodAB + 1, NameABC,
    Signature, SourceDebugExtension, BootstrapMethods, NestHost, NestMembers, PermittedSubclasses,
    EnclosingMethod, MethodParameters, LocalVariableTypeTable, ModulePackages, ModuleMainClass,
    Deprecated, Synthetic, LineNumberTable, LocalVariableTable, GenericSig, Int42, StrHi, TextHi, NameX,
    PoolCount
};

inline std::vector<std::uint8_t> methodClass(const std::vector<std::vector<std::uint8_t>>& attributes)
{
    ClassBuilder b;
    // Entries may point forward: the third call lands at ClassAB, 3, and names NameAB, 4, written
    // next.
    b.header(PoolCount)
        .utf8("Code").utf8("End")
        .classRef(NameAB).utf8("a/B").utf8("m").utf8("()V").nameAndType(NameM, SigV).methodRef(ClassAB, NatMV)
        .classRef(NameABC).utf8("a/B$C")
        .utf8("Signature").utf8("SourceDebugExtension").utf8("BootstrapMethods").utf8("NestHost")
        .utf8("NestMembers").utf8("PermittedSubclasses").utf8("EnclosingMethod").utf8("MethodParameters")
        .utf8("LocalVariableTypeTable").utf8("ModulePackages").utf8("ModuleMainClass").utf8("Deprecated")
        .utf8("Synthetic").utf8("LineNumberTable").utf8("LocalVariableTable")
        .utf8("Ljava/util/List<TT;>;").integer(42).string(TextHi).utf8("hi").utf8("x");
    return fixture::methodClassAfter(b, attributes);
}

inline MethodRun runCurrent(const std::vector<std::vector<std::uint8_t>>& attributes, bool braced,
                            Reading reading = Reading::Current)
{
    return fixture::runMethodClass(methodClass(attributes), braced, reading);
}

inline std::vector<std::uint8_t> raw(std::uint16_t name, const ClassBuilder& body)
{
    return fixture::rawAttribute(name, body);
}

}  // namespace current
