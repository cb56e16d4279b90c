#include "constpool/PoolEntries.h"

#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Console.h"

namespace {

// The second line of a two-line entry: its value and comment.
void printSecondLine(ClassOutput& out, std::uint16_t index, const char* comment)
{
    out.newLine();
    out.toValue();
    out.printHex16(index);
    out.printString(comment);
}
}

void ConstantClass::read(ClassInput& in) { name_index = in.readU2(); }
void ConstantClass::print(ClassOutput& out) const
{
    out.printString("class");
    out.toValue();
    out.printHex16(name_index);
}
std::string ConstantClass::getVirtualConstant(int depth) const { return "Class: " + getClassName(depth); }
std::string ConstantClass::getClassName(int depth) const
{
    return std::string(textAnswer(Lookup::ClassName, depth));
}
std::string_view ConstantClass::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::ClassName ? followText(name_index, 1, Lookup::Utf8, depth)
                                      : ConstantPool::textAnswer(which, depth);
}
void ConstantClass::dump(CodeSink& sink) const { writeTag(sink); sink.writeU2(name_index); }

void ConstantString::read(ClassInput& in) { string_index = in.readU2(); }
void ConstantString::print(ClassOutput& out) const
{
    out.printString("string");
    out.toValue();
    out.printHex16(string_index);
}
std::string ConstantString::getVirtualConstant(int depth) const { return "String: " + getString(depth); }
std::string ConstantString::getString(int depth) const { return std::string(textAnswer(Lookup::String, depth)); }
std::string_view ConstantString::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::String ? followText(string_index, 1, Lookup::Utf8, depth)
                                   : ConstantPool::textAnswer(which, depth);
}
void ConstantString::dump(CodeSink& sink) const { writeTag(sink); sink.writeU2(string_index); }

void ConstantRef::read(ClassInput& in)
{
    class_index = in.readU2();
    name_and_type_index = in.readU2();
}
std::string ConstantRef::getClassName(int depth) const
{
    return std::string(textAnswer(Lookup::ClassName, depth));
}
std::string ConstantRef::getName(int depth) const { return std::string(textAnswer(Lookup::Name, depth)); }
std::string ConstantRef::getSignature(int depth) const
{
    return std::string(textAnswer(Lookup::Signature, depth));
}
std::string_view ConstantRef::textAnswer(Lookup which, int depth) const
{
    switch (which) {
    case Lookup::ClassName: return followText(class_index, 1, Lookup::ClassName, depth);
    case Lookup::Name: return followText(name_and_type_index, 3, Lookup::Name, depth);
    case Lookup::Signature: return followText(name_and_type_index, 3, Lookup::Signature, depth);
    default: return ConstantPool::textAnswer(which, depth);
    }
}
void ConstantRef::dump(CodeSink& sink) const { writeTag(sink); sink.writeU2(class_index); sink.writeU2(name_and_type_index); }

void ConstantRef::printRef(ClassOutput& out, const char* keyword) const
{
    out.printString(keyword);
    out.toValue();
    out.printHex16(class_index);
    out.printString(" /* class */");
    printSecondLine(out, name_and_type_index, " /* name and type */");
}

std::string ConstantRef::describe(const char* prefix, int depth) const
{
    std::string className = getClassName(depth);
    std::string name = getName(depth);
    return prefix + className + "." + name;
}

void ConstantNameAndType::read(ClassInput& in)
{
    name_index = in.readU2();
    signature_index = in.readU2();
}
void ConstantNameAndType::print(ClassOutput& out) const
{
    out.printString("nameandtype");
    out.toValue();
    out.printHex16(name_index);
    out.printString(" /* name */");
    printSecondLine(out, signature_index, " /* signature */");
}
std::string ConstantNameAndType::getVirtualConstant(int depth) const
{
    std::string name = getName(depth);
    std::string signature = getSignature(depth);
    return "NameAndType: " + name + ", " + signature;
}
std::string ConstantNameAndType::getName(int depth) const { return std::string(textAnswer(Lookup::Name, depth)); }
std::string ConstantNameAndType::getSignature(int depth) const
{
    return std::string(textAnswer(Lookup::Signature, depth));
}
std::string_view ConstantNameAndType::textAnswer(Lookup which, int depth) const
{
    switch (which) {
    case Lookup::Name: return followText(name_index, 1, Lookup::Utf8, depth);
    case Lookup::Signature: return followText(signature_index, 3, Lookup::Utf8, depth);
    default: return ConstantPool::textAnswer(which, depth);
    }
}
void ConstantNameAndType::dump(CodeSink& sink) const { writeTag(sink); sink.writeU2(name_index); sink.writeU2(signature_index); }

const char* referenceKindName(std::uint8_t kind)
{
    static const char* const names[] = {
        nullptr,         "getField",      "getStatic",     "putField",         "putStatic",
        "invokeVirtual", "invokeStatic",  "invokeSpecial", "newInvokeSpecial", "invokeInterface",
    };
    return kind < std::size(names) ? names[kind] : nullptr;
}

namespace {
std::string_view kindText(std::uint8_t kind)
{
    const char* name = referenceKindName(kind);
    return name ? std::string_view(name) : marker;
}
}

void ConstantMethodHandle::read(ClassInput& in)
{
    reference_kind = in.readU1();
    reference_index = in.readU2();
}
void ConstantMethodHandle::print(ClassOutput& out) const
{
    out.printString("methodhandle");
    out.toValue();
    out.printDec8(reference_kind);
    out.printString(" /* ");
    out.printString(kindText(reference_kind));
    out.printString(" */");
    printSecondLine(out, reference_index, " /* reference */");
}
std::string ConstantMethodHandle::getVirtualConstant(int depth) const
{
    std::string className = getClassName(depth);
    std::string name = getName(depth);
    std::string signature = getSignature(depth);
    return "MethodHandle: " + std::string(kindText(reference_kind)) + " " + className + "." + name + ":" + signature;
}
std::string ConstantMethodHandle::getClassName(int depth) const
{
    return std::string(textAnswer(Lookup::ClassName, depth));
}
std::string ConstantMethodHandle::getName(int depth) const { return std::string(textAnswer(Lookup::Name, depth)); }
std::string ConstantMethodHandle::getSignature(int depth) const
{
    return std::string(textAnswer(Lookup::Signature, depth));
}
// A handle answers for the member it refers to.
std::string_view ConstantMethodHandle::textAnswer(Lookup which, int depth) const
{
    switch (which) {
    case Lookup::ClassName:
    case Lookup::Name:
    case Lookup::Signature: return followText(reference_index, 2, which, depth, "a member reference");
    default: return ConstantPool::textAnswer(which, depth);
    }
}
void ConstantMethodHandle::dump(CodeSink& sink) const { writeTag(sink); sink.writeU1(reference_kind); sink.writeU2(reference_index); }
void ConstantMethodHandle::reportUnknownKind(std::uint32_t index) const
{
    Console* console = pool ? pool->console() : nullptr;
    if (referenceKindName(reference_kind) || !console || !console->pending(Report::ReferenceKind))
        return;
    console->reportOnce(Report::ReferenceKind, "method handle at index 0x" + text::upperHex(index, 4) +
                                                   " has reference kind " + std::to_string(reference_kind) +
                                                   ", where 1 to 9 was expected; shown as " + std::string(marker) +
                                                   " (at offset 0x" + text::upperHex(offset + 1, 4) + ")\n");
}

void ConstantMethodType::read(ClassInput& in) { descriptor_index = in.readU2(); }
void ConstantMethodType::print(ClassOutput& out) const
{
    out.printString("methodtype");
    out.toValue();
    out.printHex16(descriptor_index);
}
std::string ConstantMethodType::getVirtualConstant(int depth) const { return "MethodType: " + getSignature(depth); }
std::string ConstantMethodType::getSignature(int depth) const
{
    return std::string(textAnswer(Lookup::Signature, depth));
}
std::string_view ConstantMethodType::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::Signature ? followText(descriptor_index, 1, Lookup::Utf8, depth)
                                      : ConstantPool::textAnswer(which, depth);
}
void ConstantMethodType::dump(CodeSink& sink) const { writeTag(sink); sink.writeU2(descriptor_index); }

void ConstantDynamicBase::read(ClassInput& in)
{
    bootstrap_method_attr_index = in.readU2();
    name_and_type_index = in.readU2();
}
void ConstantDynamicBase::printDynamic(ClassOutput& out, const char* keyword) const
{
    out.printString(keyword);
    out.toValue();
    out.printHex16(bootstrap_method_attr_index);
    out.printString(" /* bootstrap method */");
    printSecondLine(out, name_and_type_index, " /* name and type */");
}
std::string ConstantDynamicBase::describe(const char* prefix, int depth) const
{
    std::string name = getName(depth);
    std::string signature = getSignature(depth);
    return prefix + std::to_string(bootstrap_method_attr_index) + " " + name + ", " + signature;
}
std::string ConstantDynamicBase::getName(int depth) const { return std::string(textAnswer(Lookup::Name, depth)); }
std::string ConstantDynamicBase::getSignature(int depth) const
{
    return std::string(textAnswer(Lookup::Signature, depth));
}
std::string_view ConstantDynamicBase::textAnswer(Lookup which, int depth) const
{
    switch (which) {
    case Lookup::Name:
    case Lookup::Signature: return followText(name_and_type_index, 3, which, depth);
    default: return ConstantPool::textAnswer(which, depth);
    }
}
void ConstantDynamicBase::dump(CodeSink& sink) const
{
    writeTag(sink);
    sink.writeU2(bootstrap_method_attr_index);
    sink.writeU2(name_and_type_index);
}

void ConstantNamed::read(ClassInput& in) { name_index = in.readU2(); }
void ConstantNamed::print(ClassOutput& out) const
{
    out.printString(keyword);
    out.toValue();
    out.printHex16(name_index);
}
std::string ConstantNamed::getVirtualConstant(int depth) const { return prefix + getName(depth); }
std::string ConstantNamed::getName(int depth) const { return std::string(textAnswer(Lookup::Name, depth)); }
std::string_view ConstantNamed::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::Name ? followText(name_index, 1, Lookup::Utf8, depth) : ConstantPool::textAnswer(which, depth);
}
void ConstantNamed::dump(CodeSink& sink) const { writeTag(sink); sink.writeU2(name_index); }

std::string_view utf8Text(const ConstantPoolArray* pool, std::uint32_t index)
{
    const ConstantPool& entry = poolEntry(pool, index);
    if (entry.getTag() == pool_tag::Utf8)
        return static_cast<const ConstantUtf8&>(entry).text();
    entry.getUtf8();
    return marker;
}

namespace {
ArenaPtr<ConstantPool> createCurrentConstant(std::uint8_t tagByte, const ConstantPoolArray* pool, ModelArena* store)
{
    switch (tagByte) {
    case pool_tag::MethodHandle: return store->make<ConstantMethodHandle>(pool);
    case pool_tag::MethodType: return store->make<ConstantMethodType>(pool);
    case pool_tag::Dynamic: return store->make<ConstantDynamic>(pool);
    case pool_tag::InvokeDynamic: return store->make<ConstantInvokeDynamic>(pool);
    case pool_tag::Module: return store->make<ConstantModule>(pool);
    case pool_tag::Package: return store->make<ConstantPackage>(pool);
    default: return nullptr;
    }
}
}

ArenaPtr<ConstantPool> createConstant(Reading reading, std::uint8_t tagByte, const ConstantPoolArray* pool, ModelArena* store)
{
    switch (tagByte) {
    case pool_tag::None:
        // The early reading takes tag 0 for a Utf8 entry; it would come back
        // as tag 1, so the current reading knows no such entry.
        if (reading == Reading::Current)
            return nullptr;
        [[fallthrough]];
    case pool_tag::Utf8: return store->make<ConstantUtf8>(pool, store);
    case pool_tag::Unicode: return store->make<ConstantUnicode>(pool, store);
    case pool_tag::Integer: return store->make<ConstantInteger>(pool);
    case pool_tag::Float: return store->make<ConstantFloat>(pool);
    case pool_tag::Long: return store->make<ConstantLong>(pool);
    case pool_tag::Double: return store->make<ConstantDouble>(pool);
    case pool_tag::Class: return store->make<ConstantClass>(pool);
    case pool_tag::String: return store->make<ConstantString>(pool);
    case pool_tag::Fieldref: return store->make<ConstantFieldRef>(pool);
    case pool_tag::Methodref: return store->make<ConstantMethodRef>(pool);
    case pool_tag::InterfaceMethodref: return store->make<ConstantInterfaceMethodRef>(pool);
    case pool_tag::NameAndType: return store->make<ConstantNameAndType>(pool);
    default: return reading == Reading::Current ? createCurrentConstant(tagByte, pool, store) : nullptr;
    }
}
