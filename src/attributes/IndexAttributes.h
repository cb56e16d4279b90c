#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "attributes/AttributeInfo.h"

// The attributes of the current reading that are tables of pool indices and
// numbers. Some are described by a shape: a count and a list of indices,
// each with the comment its index answers.

// What the comment of an index shows: nothing, or the answer of a lookup of
// the entry at the index.
enum class IndexComment { None, ClassName, Utf8, Constant };

// The comment of the index, which stands at `offset` in the file: empty for
// IndexComment::None.
std::string indexComment(const ConstantPoolArray* pool, IndexComment comment, std::uint16_t index,
                         std::uint32_t offset);

struct BootstrapMethod {
    std::uint16_t bootstrap_method_ref = 0;
    std::uint16_t num_bootstrap_arguments = 0;
    ArenaArray<std::uint16_t> arguments;
};

// "BootstrapMethods": the method handles and static arguments that dynamic
// call sites and constants start from.
class BootstrapMethodsAttribute final : public AttributeInfo {
public:
    BootstrapMethodsAttribute(ClassInput& in, AttributeHead head, ModelArena& arena);
    void print(ClassOutput& out, std::uint32_t offset) const override;
    void dump(CodeSink& sink) const override;

    std::uint16_t num_bootstrap_methods = 0;
    ArenaArray<BootstrapMethod> methods;
};

// "SourceDebugExtension": free-form bytes, the whole body. They stay where
// the body was read.
class SourceDebugExtensionAttribute final : public AttributeInfo {
public:
    SourceDebugExtensionAttribute(ClassInput& in, AttributeHead head, ModelArena& arena);
    void print(ClassOutput& out, std::uint32_t offset) const override;
    void dump(CodeSink& sink) const override;

    std::span<const std::uint8_t> bytes() const { return {debug_extension, attribute_length}; }

    const std::uint8_t* debug_extension = nullptr;
};
