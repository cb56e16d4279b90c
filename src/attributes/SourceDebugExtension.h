#pragma once

#include <cstdint>
#include <span>

#include "attributes/AttributeInfo.h"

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
