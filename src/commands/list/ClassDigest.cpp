/*
 * Computes the size and SHA-256 of a class's bytes with OpenSSL, and spells such a hash as text.
 */
#include "commands/list/ClassDigest.h"

#include <new>

#include <openssl/evp.h>

namespace listing {

ClassDigest digestOf(std::span<const std::uint8_t> bytes)
{
    ClassDigest digest;
    digest.size = bytes.size();
    unsigned int length = 0;
    // EVP_Digest fails only when it cannot allocate its context.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.sha256.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.sha256.size())
        throw std::bad_alloc();
    return digest;
}

std::string hexOf(const std::array<std::uint8_t, 32>& sha256)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sha256.size());
    // The high half of each byte goes first, so 0x3F becomes "3f" and a byte below 16 keeps its
    // leading zero.
    for (const std::uint8_t byte : sha256) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

}  // namespace listing
