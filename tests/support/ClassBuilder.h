#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Assembles class-file bytes for tests, big-endian, in the order written.
// Every call appends; pool helpers write the tag byte and the entry body.
//
// With TUMBEX_KEEP_FIXTURES naming a folder, every class the tests build is
// also written there (named by its bytes), so that tools/compare-binaries
// --extra can run two builds of the program over the same fixtures.
class ClassBuilder {
public:
    ClassBuilder& u1(std::uint32_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)); return *this; }
    ClassBuilder& u2(std::uint32_t v) { return u1(v >> 8).u1(v); }
    ClassBuilder& u4(std::uint32_t v) { return u2(v >> 16).u2(v); }
    ClassBuilder& raw(std::initializer_list<std::uint8_t> list)
    {
        bytes_.insert(bytes_.end(), list);
        return *this;
    }
    ClassBuilder& raw(const std::vector<std::uint8_t>& more)
    {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    ClassBuilder& text(std::string_view s)
    {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }

    // magic, minor 3, major 45, and the pool count.
    ClassBuilder& header(std::uint16_t poolCount) { return u4(0xCAFEBABE).u2(3).u2(45).u2(poolCount); }

    ClassBuilder& utf8(std::string_view s) { return u1(1).u2(static_cast<std::uint32_t>(s.size())).text(s); }
    ClassBuilder& unicode(std::string_view s) { return u1(2).u2(static_cast<std::uint32_t>(s.size())).text(s); }
    ClassBuilder& integer(std::uint32_t v) { return u1(3).u4(v); }
    ClassBuilder& floatBits(std::uint32_t v) { return u1(4).u4(v); }
    ClassBuilder& longValue(std::uint32_t high, std::uint32_t low) { return u1(5).u4(high).u4(low); }
    ClassBuilder& doubleBits(std::uint32_t high, std::uint32_t low) { return u1(6).u4(high).u4(low); }
    ClassBuilder& classRef(std::uint16_t name) { return u1(7).u2(name); }
    ClassBuilder& string(std::uint16_t utf8) { return u1(8).u2(utf8); }
    ClassBuilder& fieldRef(std::uint16_t cls, std::uint16_t nat) { return u1(9).u2(cls).u2(nat); }
    ClassBuilder& methodRef(std::uint16_t cls, std::uint16_t nat) { return u1(10).u2(cls).u2(nat); }
    ClassBuilder& interfaceMethodRef(std::uint16_t cls, std::uint16_t nat) { return u1(11).u2(cls).u2(nat); }
    ClassBuilder& nameAndType(std::uint16_t name, std::uint16_t sig) { return u1(12).u2(name).u2(sig); }
    // The entries of the current reading.
    ClassBuilder& methodHandle(std::uint8_t kind, std::uint16_t reference) { return u1(15).u1(kind).u2(reference); }
    ClassBuilder& methodType(std::uint16_t descriptor) { return u1(16).u2(descriptor); }
    ClassBuilder& dynamic(std::uint16_t bootstrap, std::uint16_t nat) { return u1(17).u2(bootstrap).u2(nat); }
    ClassBuilder& invokeDynamic(std::uint16_t bootstrap, std::uint16_t nat) { return u1(18).u2(bootstrap).u2(nat); }
    ClassBuilder& module(std::uint16_t name) { return u1(19).u2(name); }
    ClassBuilder& package(std::uint16_t name) { return u1(20).u2(name); }

    // access flags, this_class, super_class.
    ClassBuilder& classInfo(std::uint16_t flags, std::uint16_t thisClass, std::uint16_t superClass)
    {
        return u2(flags).u2(thisClass).u2(superClass);
    }
    // A member record head: flags, name, signature, attribute count.
    ClassBuilder& member(std::uint16_t flags, std::uint16_t name, std::uint16_t sig, std::uint16_t attributes)
    {
        return u2(flags).u2(name).u2(sig).u2(attributes);
    }
    // A raw attribute: name index, length, body.
    ClassBuilder& attribute(std::uint16_t name, const std::vector<std::uint8_t>& body)
    {
        return u2(name).u4(static_cast<std::uint32_t>(body.size())).raw(body);
    }
    // A Code attribute with no exception entries and no nested attributes.
    ClassBuilder& code(std::uint16_t name, const std::vector<std::uint8_t>& bytecode, std::uint16_t maxStack = 2,
                       std::uint16_t maxLocals = 2)
    {
        return u2(name)
            .u4(static_cast<std::uint32_t>(12 + bytecode.size()))
            .u2(maxStack)
            .u2(maxLocals)
            .u4(static_cast<std::uint32_t>(bytecode.size()))
            .raw(bytecode)
            .u2(0)
            .u2(0);
    }

    // One exception table entry of a Code attribute.
    struct ExceptionEntry {
        std::uint16_t start_pc, end_pc, handler_pc, catch_type;
    };
    // A Code attribute with its exception entries and nested attributes, each
    // nested one complete (name index, length, body); the length is computed.
    ClassBuilder& code(std::uint16_t name, const std::vector<std::uint8_t>& bytecode,
                       const std::vector<ExceptionEntry>& exceptions,
                       const std::vector<std::vector<std::uint8_t>>& nested, std::uint16_t maxStack = 2,
                       std::uint16_t maxLocals = 2)
    {
        ClassBuilder body;
        body.u2(maxStack).u2(maxLocals).u4(static_cast<std::uint32_t>(bytecode.size())).raw(bytecode);
        body.u2(static_cast<std::uint32_t>(exceptions.size()));
        for (const ExceptionEntry& e : exceptions)
            body.u2(e.start_pc).u2(e.end_pc).u2(e.handler_pc).u2(e.catch_type);
        body.u2(static_cast<std::uint32_t>(nested.size()));
        for (const std::vector<std::uint8_t>& attribute : nested)
            body.raw(attribute);
        return attribute(name, body.bytes());
    }

    const std::vector<std::uint8_t>& bytes() const
    {
        keepForComparison();
        return bytes_;
    }
    std::size_t size() const { return bytes_.size(); }
    // The bytes cut to their first `count`.
    std::vector<std::uint8_t> prefix(std::size_t count) const
    {
        return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes_.size()))};
    }

private:
    void keepForComparison() const
    {
        static const char* folder = std::getenv("TUMBEX_KEEP_FIXTURES");
        if (!folder || bytes_.size() < 4 || bytes_[0] != 0xCA || bytes_[1] != 0xFE)
            return;
        std::uint64_t hash = 14695981039346656037ull;   // FNV-1a
        for (std::uint8_t b : bytes_)
            hash = (hash ^ b) * 1099511628211ull;
        const std::string name = std::string(folder) + "/fixture-" + std::to_string(hash) + ".class";
        if (std::FILE* file = std::fopen(name.c_str(), "wb")) {
            std::fwrite(bytes_.data(), 1, bytes_.size(), file);
            std::fclose(file);
        }
    }

    std::vector<std::uint8_t> bytes_;
};

// The smallest class: a pool count of 1 and every other count 0 (24 bytes).
inline ClassBuilder emptyClass()
{
    ClassBuilder b;
    b.header(1).classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(0);
    return b;
}
