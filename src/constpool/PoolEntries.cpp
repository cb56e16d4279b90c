/*
 * Gives each kind of pool entry its answers and creates entries from their tag bytes. The string
 * getters copy what textAnswer finds, and textAnswer either follows one index field through
 * followText or leaves the lookup to the base, which gives the marker. A chain thus runs from
 * entry to entry with a growing depth and ends at a Utf8 text. The getVirtualConstant versions
 * build the listing's descriptions from these answers, so a part that cannot be resolved shows as
 * the marker inside an otherwise whole description.
 */
#include "constpool/PoolEntries.h"

#include "core/TextFormat.h"
#include "io/Console.h"

// The prefix stays when the name cannot be found, which gives "Class: ? <--".
std::string ConstantClass::getVirtualConstant(int depth) const { return "Class: " + getClassName(depth); }
std::string ConstantClass::getClassName(int depth) const
{
    return std::string(textAnswer(Lookup::ClassName, depth));
}
std::string_view ConstantClass::textAnswer(Lookup which, int depth) const
{
    // The lookup changes on the way: the class name is the plain text of the entry that name_index
    // names, so that entry is asked for Utf8. The 1 is the distance from the tag byte to the index
    // field, used to locate a failure.
    return which == Lookup::ClassName ? followText(name_index(), 1, Lookup::Utf8, depth)
                                      : ConstantPool::textAnswer(which, depth);
}

std::string ConstantString::getVirtualConstant(int depth) const { return "String: " + getString(depth); }
std::string ConstantString::getString(int depth) const { return std::string(textAnswer(Lookup::String, depth)); }
std::string_view ConstantString::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::String ? followText(string_index(), 1, Lookup::Utf8, depth)
                                   : ConstantPool::textAnswer(which, depth);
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
    // Passes the same question to the Class entry, which turns it into a Utf8 lookup: member,
    // Class, Utf8, two steps in all.
    case Lookup::ClassName: return followText(class_index(), 1, Lookup::ClassName, depth);
    // The name and type index stands 3 bytes after the tag, behind the tag itself and the two
    // bytes of class_index.
    case Lookup::Name: return followText(name_and_type_index(), 3, Lookup::Name, depth);
    case Lookup::Signature: return followText(name_and_type_index(), 3, Lookup::Signature, depth);
    default: return ConstantPool::textAnswer(which, depth);
    }
}


std::string ConstantRef::describe(const char* prefix, int depth) const
{
    // Separate statements fix the order of the lookups, which the operands of + would not. Only
    // the first failure of a run is reported, so the order decides which one that is when both
    // fail.
    std::string className = getClassName(depth);
    std::string name = getName(depth);
    return prefix + className + "." + name;
}

std::string ConstantNameAndType::getVirtualConstant(int depth) const
{
    // Name before signature, again so that the report for an entry with two bad indices does not
    // depend on the compiler. A result reads like "NameAndType: run, ()V".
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
    case Lookup::Name: return followText(name_index(), 1, Lookup::Utf8, depth);
    // The signature index follows the tag byte and the two bytes of the name index, hence 3.
    case Lookup::Signature: return followText(signature_index(), 3, Lookup::Utf8, depth);
    default: return ConstantPool::textAnswer(which, depth);
    }
}

// Kinds run from 1 to 9, for example 6 for invokeStatic. Both 0 and anything above 9 give null, so
// a caller must test the result before using it as text.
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
    // An unknown kind shows the marker but makes no report, since no lookup in the pool has
    // failed.
    return name ? std::string_view(name) : marker;
}
}

std::string ConstantMethodHandle::getVirtualConstant(int depth) const
{
    // Looks up class, name and signature in this order, so that the first failure is the one
    // reported. A full result reads like "MethodHandle: invokeStatic Foo.bar:()V".
    std::string className = getClassName(depth);
    std::string name = getName(depth);
    std::string signature = getSignature(depth);
    return "MethodHandle: " + std::string(kindText(reference_kind())) + " " + className + "." + name + ":" + signature;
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
    // The kind takes one byte, so the index stands 2 after the tag. The lookup is passed on
    // unchanged to the member, and a class name needs three steps: member, Class, Utf8. The
    // expected wording is given because the default for a class name would ask for a Class entry,
    // which is not what this index should name.
    case Lookup::Signature: return followText(reference_index(), 2, which, depth, "a member reference");
    default: return ConstantPool::textAnswer(which, depth);
    }
}

std::string ConstantMethodType::getVirtualConstant(int depth) const { return "MethodType: " + getSignature(depth); }
std::string ConstantMethodType::getSignature(int depth) const
{
    return std::string(textAnswer(Lookup::Signature, depth));
}
std::string_view ConstantMethodType::textAnswer(Lookup which, int depth) const
{
    // The descriptor is a Utf8 text named directly, so a method type answers Signature in one step
    // and has no name or class name to give.
    return which == Lookup::Signature ? followText(descriptor_index(), 1, Lookup::Utf8, depth)
                                      : ConstantPool::textAnswer(which, depth);
}

std::string ConstantDynamicBase::describe(const char* prefix, int depth) const
{
    std::string name = getName(depth);
    std::string signature = getSignature(depth);
    // The bootstrap method index is printed as a decimal number and not followed, because it
    // counts in an attribute of the class and not in the pool. With prefix P and index 2, the
    // result reads like "P2 run, ()V".
    return prefix + std::to_string(bootstrap_method_attr_index()) + " " + name + ", " + signature;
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
    // The two bytes after the tag hold the bootstrap method index, which puts this field at 3. The
    // NameAndType entry gets the same lookup and takes the last step to the text. A class name is
    // left to the base, as a dynamic entry names no class.
    case Lookup::Signature: return followText(name_and_type_index(), 3, which, depth);
    default: return ConstantPool::textAnswer(which, depth);
    }
}

std::string ConstantNamed::getVirtualConstant(int depth) const { return prefix + getName(depth); }
std::string ConstantNamed::getName(int depth) const { return std::string(textAnswer(Lookup::Name, depth)); }
std::string_view ConstantNamed::textAnswer(Lookup which, int depth) const
{
    // Only the name is answered, in one step; the kinds that share this code differ in the prefix
    // put before it.
    return which == Lookup::Name ? followText(name_index(), 1, Lookup::Utf8, depth) : ConstantPool::textAnswer(which, depth);
}

std::string_view utf8Text(const ConstantPoolArray* pool, std::uint32_t index)
{
    const ConstantPool& entry = poolEntry(pool, index);
    // The tag is what makes the cast valid, so it must be tested first. The view returned points
    // into the entry's text and is valid only as long as the pool.
    if (entry.getTag() == pool_tag::Utf8)
        return static_cast<const ConstantUtf8&>(entry).text();
    // Called for its effect and not its answer: on the empty entry, which a bad index gives, it
    // makes the report that a failed lookup owes.
    entry.getUtf8();
    return marker;
}

namespace {
// Knows just the tags that the current reading adds to the early ones. The gap at 13 and 14 and
// anything above 20 give null.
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

// Null means that the reading does not know the tag, so the caller must check before it stores or
// reads the entry. The entry is made in the arena and carries the pool pointer, through which it
// later resolves its indices.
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
    // Accepted in both readings, unlike tag 0. The two text kinds are also handed the arena
    // itself, while the others get only the pool.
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
    // Tag 18 makes an InvokeDynamic entry in the current reading and gives null in the early one.
    default: return reading == Reading::Current ? createCurrentConstant(tagByte, pool, store) : nullptr;
    }
}
