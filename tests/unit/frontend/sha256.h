// SHA-256 for checking the generated digests against a library of the
// platform: OpenSSL's libcrypto on Linux, BCrypt on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <span>

std::array<std::uint8_t, 32> sha256_of(std::span<const unsigned char> bytes);
