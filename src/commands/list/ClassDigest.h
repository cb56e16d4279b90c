#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// What --check --format jsonl tells of a class's bytes as they were read:
// their number and their SHA-256, computed where the bytes are.
namespace listing {

struct ClassDigest {
    std::uint64_t size = 0;
    std::array<std::uint8_t, 32> sha256{};
};

ClassDigest digestOf(std::span<const std::uint8_t> bytes);

// The SHA-256 in lower-case hexadecimal, 64 digits.
std::string hexOf(const std::array<std::uint8_t, 32>& sha256);

}  // namespace listing
