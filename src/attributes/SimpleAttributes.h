#pragma once

#include <cstdint>

#include "attributes/AttributeInfo.h"

// "Exceptions": the classes a method declares that it throws.
class ExceptionsAttribute : public AttributeInfo {
public:
    ExceptionsAttribute(ClassInput& in, AttributeHead head, ModelArena& arena);
    void print(ClassOutput& out, std::uint32_t offset) const override;
    void dump(CodeSink& sink) const override;

    std::uint16_t number_of_exceptions = 0;
    ArenaArray<std::uint16_t> exceptionIndexes;
};
