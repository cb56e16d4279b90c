#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "attributes/Layout.h"
#include "bytecode/LocalNames.h"

// What the listing of the runs of bytes a layout holds takes: the lines of
// a text, and for Code's bytecode, the locals' names.

// When the bytes are listable text (printable characters and line ends),
// its lines, each as a comment; nothing otherwise.
void printTextLines(ClassOutput& out, std::span<const std::uint8_t> bytes);
// Those lines, without their line ends; none when the bytes are no such text.
std::vector<std::string_view> textLines(std::span<const std::uint8_t> bytes);

// The last LocalVariableTable of a list, when that one was read by its
// layout (not held raw): the code listing names the locals by it.
const LayoutAttribute* lastLocalVariableTable(const AttributeArray& list);
// The ranges the code listing names the locals by, from the table's fields.
std::vector<LocalVariableRange> localVariableRanges(const LayoutAttribute& table);
// Where `wanted`, one of the attributes of a list that starts at `offset`, stands.
std::uint32_t offsetIn(const AttributeArray& attributes, std::uint32_t offset, const AttributeInfo* wanted);
// The locals' names of the code of a walked Code body at `bodyOffset`, into
// `names`: by the last LocalVariableTable of `lists`, the body's list of
// attributes (null: none), left empty when it has none.
void nameLocals(std::optional<LocalNames>& names, const ClassOutput& out, const ConstantPoolArray* pool,
                const WalkedBody& walked, const AttributeArray* lists, std::uint32_t bodyOffset);
