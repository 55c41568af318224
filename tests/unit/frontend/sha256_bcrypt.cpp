/*
 * Hashes the bytes with Windows BCrypt in one pass: open the algorithm, create a hash, feed it,
 * finish it, release both handles.
 */
#include "sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

std::array<std::uint8_t, 32> sha256_of(std::span<const unsigned char> bytes) {
    std::array<std::uint8_t, 32> digest{};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
        throw std::runtime_error("BCryptOpenAlgorithmProvider(SHA256) failed");
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The chain stops at the first call that fails. Its result is kept so that both handles are
    // released before the throw below.
    const bool ok =
        BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
        BCryptHashData(hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(bytes.size()), 0) == 0 &&
        BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) == 0;
    // Still null when BCryptCreateHash failed.
    if (hash != nullptr) {
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) {
        throw std::runtime_error("BCrypt SHA-256 failed");
    }
    return digest;
}
