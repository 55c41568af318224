// The front-end files compiled into the program, and finding one by its path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// One embedded file. Generated at build time (tools/generate_asset_table.mjs);
// every record and every byte it points at is constant data of the program.
struct AssetEntry {
    std::string_view path;                       // relative to the front-end root, "/" between segments
    std::optional<std::uint64_t> last_modified;  // seconds since 1970-01-01 UTC, when the file system gave it
    std::optional<std::uint64_t> created;        // seconds since 1970-01-01 UTC, when the file system gave it
    std::array<std::uint8_t, 32> sha256;         // SHA-256 digest of data
    std::span<const unsigned char> data;         // the file's bytes as they were, unchanged
};

// Records sorted by path in unsigned byte order, no two with the same path.
struct AssetTable {
    std::span<const AssetEntry> entries;

    // The record whose path equals name, with every "\" read as "/"; nothing
    // else is normalised and case counts. Null when there is none. The record
    // lives as long as the program.
    const AssetEntry* lookup(std::string_view name) const;
};
