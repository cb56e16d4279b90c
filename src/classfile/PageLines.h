#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "io/ClassOutput.h"

// The lines of the class page that stand between its parts: separators,
// framed titles and the heads and blocks of its arrays.
namespace page {
void separator(ClassOutput& out);
void framedTitle(ClassOutput& out, const char* title);
// The label at the indent, the line at the value column.
void labelValue(ClassOutput& out, std::string_view label);
// The bytes that follow the class in its input, under their title, raw.
void bytesAfterClass(ClassOutput& out, std::span<const std::uint8_t> bytes);
// The same in the JSON view: the member "bytes_after_end" of the class's
// document, an item of the bytes from `offset` on.
void jsonBytesAfterClass(ClassOutput& out, std::span<const std::uint8_t> bytes, std::uint32_t offset);
// The head line of an array block: "name [" count "]" (braced) or its count.
void arrayHead(ClassOutput& out, const char* name, std::string_view countLabel, std::uint16_t count, const char* close);

// The block of a class-level array: braced, its lines between braces one
// level in; flat, its lines at the class indent and an empty line after them.
struct ArrayBlock {
    explicit ArrayBlock(ClassOutput& out) : out(out) {}
    ~ArrayBlock()
    {
        if (!out.braced())
            out.newLine();
    }
    ArrayBlock(const ArrayBlock&) = delete;
    ArrayBlock& operator=(const ArrayBlock&) = delete;
    ClassOutput& out;
    BlockScope block{out, "}", FlatLines::AtIndent, Braces::Nested};
};
}  // namespace page
