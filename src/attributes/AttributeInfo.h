#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "constpool/ConstantPool.h"

// The root of the attribute hierarchy. Every attribute reads its own body
// when it is constructed, lists itself with print and writes itself back
// with dump.
class AttributeInfo {
public:
    explicit AttributeInfo(const ConstantPoolArray* pool) : pool(pool) {}
    virtual ~AttributeInfo() = default;
    AttributeInfo(const AttributeInfo&) = delete;
    AttributeInfo& operator=(const AttributeInfo&) = delete;

    // Lists the attribute at the listing's indent.
    virtual void print() const;
    virtual void dump() const;

    const ConstantPoolArray* pool;
    std::uint16_t attribute_name = 0;
    std::uint32_t attribute_length = 0;

protected:
    // The two lines every attribute starts with: its name index with the
    // class's comment, then its length.
    void printHeader(std::string_view comment) const;
    void dumpHeader() const;
};

using AttributeArray = std::vector<std::unique_ptr<AttributeInfo>>;

// An attribute of any unrecognised name, held as raw bytes.
class GenericAttribute : public AttributeInfo {
public:
    GenericAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool);
    void print() const override;
    void dump() const override;

    std::vector<std::uint8_t> bytes;
};

// How deep "Code" attributes may nest inside each other; a deeper one is
// held as raw bytes, so that reading and listing never recurse without bound.
inline constexpr int maxCodeNesting = 32;

// Creates the attribute that the name at `nameIndex` selects and has it read
// its body. `codeNesting` counts the "Code" attributes around this one.
std::unique_ptr<AttributeInfo> createAttribute(std::uint16_t nameIndex, const ConstantPoolArray* pool,
                                               int codeNesting = 0);

// Reads `count` attributes, each a name index followed by its body, one by
// one until the input ends.
void readAttributes(std::uint16_t count, AttributeArray& into, const ConstantPoolArray* pool,
                    int codeNesting = 0);
void dumpAttributes(const AttributeArray& attributes);

// Writes "label  value" (a 16-bit value at the value column) at the indent;
// the line is left open for a comment.
void printLabelHex16(std::string_view label, std::uint16_t value);
void printLabelHex32(std::string_view label, std::uint32_t value);
