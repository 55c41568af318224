/*
 * Hashes the bytes with OpenSSL's one-shot SHA256, which fills the 32-byte array.
 */
#include "sha256.h"

#include <openssl/sha.h>

std::array<std::uint8_t, 32> sha256_of(std::span<const unsigned char> bytes) {
    std::array<std::uint8_t, 32> digest{};
    SHA256(bytes.data(), bytes.size(), digest.data());
    return digest;
}
