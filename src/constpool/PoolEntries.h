#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "constpool/ConstantPool.h"
#include "constpool/PoolLayouts.h"
#include "core/ListingOptions.h"
#include "core/ModelArena.h"

// The bytes of a Utf8 or Unicode entry, kept exactly as read in the model's
// arena; the entry writes back every byte. Its text, as the listing shows
// it: in the early reading the bytes up to the first 0 byte; in the current
// one every byte, decoded and escaped (io/ModifiedUtf8.h), the bytes
// themselves when they need no escape.
struct ConstantBytes {
    explicit ConstantBytes(ModelArena* store) : store(store) {}

    ModelArena* store;
    const std::uint8_t* bytes = nullptr;   // `length` bytes in `store`
    const char* textStart = nullptr;
    std::uint16_t length = 0;
    std::uint32_t textLength = 0;   // at most four characters a byte (\xNN)

    // Keeps the `length` bytes read into `store` at `read` (null for none)
    // and finds their text for the `current` reading or the early one.
    void keep(const std::uint8_t* read, std::uint16_t length, bool current);
    std::string_view text() const { return {textStart, textLength}; }
};

// The base of Utf8 and Unicode entries, read, listed and written back by the
// pool walks as their tag's description (constpool/PoolLayouts.h) gives it.
class ConstantText : public ConstantPool {
public:
    ConstantBytes body;

protected:
    ConstantText(const ConstantPoolArray* pool, ModelArena* store) : ConstantPool(pool), body(store) {}
};

class ConstantUtf8 : public ConstantText {
public:
    ConstantUtf8(const ConstantPoolArray* pool, ModelArena* store) : ConstantText(pool, store)
    {
        tag = pool_tag::Utf8;
    }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getUtf8(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;
    std::string_view text() const { return body.text(); }
};

class ConstantUnicode : public ConstantText {
public:
    ConstantUnicode(const ConstantPoolArray* pool, ModelArena* store) : ConstantText(pool, store)
    {
        tag = pool_tag::Unicode;
    }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getUnicode(int depth = 0) const override;
};

// The base of the entries whose fields are indices into the pool (with a
// method handle's reference kind) or numbers, described by
// constpool/PoolLayouts.h and read, listed and written back by the pool
// walks; `fields` in the order of the tag's description.
class ConstantIndexed : public ConstantPool {
public:
    std::uint32_t fields[pool_layout::maxFields] = {};

protected:
    explicit ConstantIndexed(const ConstantPoolArray* pool) : ConstantPool(pool) {}
};

class ConstantInteger : public ConstantIndexed {
public:
    explicit ConstantInteger(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::Integer; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getInteger(int depth = 0) const override;

    std::int32_t value() const { return static_cast<std::int32_t>(fields[0]); }
};

class ConstantFloat : public ConstantIndexed {
public:
    explicit ConstantFloat(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::Float; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getFloat(int depth = 0) const override;

    std::uint32_t bits() const { return fields[0]; }
};

class ConstantLong : public ConstantIndexed {
public:
    explicit ConstantLong(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::Long; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getLong(int depth = 0) const override;

    std::uint32_t high_bytes() const { return fields[0]; }
    std::uint32_t low_bytes() const { return fields[1]; }
};

class ConstantDouble : public ConstantIndexed {
public:
    explicit ConstantDouble(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::Double; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getDouble(int depth = 0) const override;

    std::uint32_t high_bytes() const { return fields[0]; }
    std::uint32_t low_bytes() const { return fields[1]; }
};

class ConstantClass : public ConstantIndexed {
public:
    explicit ConstantClass(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::Class; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getClassName(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;

    std::uint16_t name_index() const { return static_cast<std::uint16_t>(fields[0]); }
};

class ConstantString : public ConstantIndexed {
public:
    explicit ConstantString(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::String; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getString(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;

    std::uint16_t string_index() const { return static_cast<std::uint16_t>(fields[0]); }
};

// The shared base of the three member references.
class ConstantRef : public ConstantIndexed {
public:
    std::string getClassName(int depth = 0) const override;
    std::string getName(int depth = 0) const override;
    std::string getSignature(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;

    std::uint16_t class_index() const { return static_cast<std::uint16_t>(fields[0]); }
    std::uint16_t name_and_type_index() const { return static_cast<std::uint16_t>(fields[1]); }

protected:
    ConstantRef(const ConstantPoolArray* pool, int refTag) : ConstantIndexed(pool) { tag = refTag; }
    // "<prefix>: class.name", the class asked before the name.
    std::string describe(const char* prefix, int depth) const;
};

class ConstantFieldRef : public ConstantRef {
public:
    explicit ConstantFieldRef(const ConstantPoolArray* pool) : ConstantRef(pool, pool_tag::Fieldref) {}
    std::string getVirtualConstant(int depth = 0) const override { return describe("FieldRef: ", depth); }
};

class ConstantMethodRef : public ConstantRef {
public:
    explicit ConstantMethodRef(const ConstantPoolArray* pool) : ConstantRef(pool, pool_tag::Methodref) {}
    std::string getVirtualConstant(int depth = 0) const override { return describe("MethodRef: ", depth); }
};

class ConstantInterfaceMethodRef : public ConstantRef {
public:
    explicit ConstantInterfaceMethodRef(const ConstantPoolArray* pool) : ConstantRef(pool, pool_tag::InterfaceMethodref) {}
    std::string getVirtualConstant(int depth = 0) const override
    {
        return describe("InterfaceMethodRef: ", depth);
    }
};

class ConstantNameAndType : public ConstantIndexed {
public:
    explicit ConstantNameAndType(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::NameAndType; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getName(int depth = 0) const override;
    std::string getSignature(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;

    std::uint16_t name_index() const { return static_cast<std::uint16_t>(fields[0]); }
    std::uint16_t signature_index() const { return static_cast<std::uint16_t>(fields[1]); }
};

// The entries below come only with the current reading.

// The reference kinds of a method handle, 1 to 9; null for any other value.
const char* referenceKindName(std::uint8_t kind);

class ConstantMethodHandle : public ConstantIndexed {
public:
    explicit ConstantMethodHandle(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::MethodHandle; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getClassName(int depth = 0) const override;
    std::string getName(int depth = 0) const override;
    std::string getSignature(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;

    std::uint8_t reference_kind() const { return static_cast<std::uint8_t>(fields[0]); }
    std::uint16_t reference_index() const { return static_cast<std::uint16_t>(fields[1]); }
};

class ConstantMethodType : public ConstantIndexed {
public:
    explicit ConstantMethodType(const ConstantPoolArray* pool) : ConstantIndexed(pool) { tag = pool_tag::MethodType; }
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getSignature(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;

    std::uint16_t descriptor_index() const { return static_cast<std::uint16_t>(fields[0]); }
};

// The shared base of Dynamic and InvokeDynamic: a bootstrap method and a
// name and type.
class ConstantDynamicBase : public ConstantIndexed {
public:
    std::string getName(int depth = 0) const override;
    std::string getSignature(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;

    std::uint16_t bootstrap_method_attr_index() const { return static_cast<std::uint16_t>(fields[0]); }
    std::uint16_t name_and_type_index() const { return static_cast<std::uint16_t>(fields[1]); }

protected:
    ConstantDynamicBase(const ConstantPoolArray* pool, int dynamicTag) : ConstantIndexed(pool) { tag = dynamicTag; }
    // "<prefix>#bootstrap name, descriptor".
    std::string describe(const char* prefix, int depth) const;
};

class ConstantDynamic : public ConstantDynamicBase {
public:
    explicit ConstantDynamic(const ConstantPoolArray* pool) : ConstantDynamicBase(pool, pool_tag::Dynamic) {}
    std::string getVirtualConstant(int depth = 0) const override { return describe("Dynamic: #", depth); }
};

class ConstantInvokeDynamic : public ConstantDynamicBase {
public:
    explicit ConstantInvokeDynamic(const ConstantPoolArray* pool) : ConstantDynamicBase(pool, pool_tag::InvokeDynamic) {}
    std::string getVirtualConstant(int depth = 0) const override { return describe("InvokeDynamic: #", depth); }
};

// The shared base of Module and Package: a name and nothing else.
class ConstantNamed : public ConstantIndexed {
public:
    std::string getVirtualConstant(int depth = 0) const override;
    std::string getName(int depth = 0) const override;
    std::string_view textAnswer(Lookup which, int depth = 0) const override;

    std::uint16_t name_index() const { return static_cast<std::uint16_t>(fields[0]); }

protected:
    ConstantNamed(const ConstantPoolArray* pool, int namedTag, const char* prefix)
        : ConstantIndexed(pool), prefix(prefix)
    {
        tag = namedTag;
    }

private:
    const char* prefix;    // before the name in the description
};

class ConstantModule : public ConstantNamed {
public:
    explicit ConstantModule(const ConstantPoolArray* pool) : ConstantNamed(pool, pool_tag::Module, "Module: ") {}
};

class ConstantPackage : public ConstantNamed {
public:
    explicit ConstantPackage(const ConstantPoolArray* pool) : ConstantNamed(pool, pool_tag::Package, "Package: ") {}
};

// The getUtf8 answer of the entry at `index`, without copying the text: the
// Utf8 entry's own text, or the marker (with the lookup report) for any other.
std::string_view utf8Text(const ConstantPoolArray* pool, std::uint32_t index);

// A new entry of the class for a tag byte of 0 to 12 in the early `reading`,
// 1 to 12 and 15 to 20 in the current one, placed in `store`; null for any
// other byte. Utf8 and Unicode entries keep their bytes there too.
ArenaPtr<ConstantPool> createConstant(Reading reading, std::uint8_t tagByte, const ConstantPoolArray* pool,
                                      ModelArena* store);
