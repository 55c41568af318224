// The generator's output for tests/fixtures/asset_tree: nested folders, names
// with capital letters, a space and a non-ASCII letter, an empty file, and a
// file beside a folder of the same name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "frontend/asset_table.h"

extern const AssetTable fixture_asset_table;

namespace {

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

std::string_view as_text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct FixtureFile {
    std::string_view path;
    std::string_view content;
    std::string_view sha256;  // as sha256sum prints it
};

// In unsigned byte order: "Z" before "a", "nested.txt" before "nested/..."
// ("." is 0x2E, "/" 0x2F), "z" (0x7A) before "é" (0xC3 0xA9).
const FixtureFile fixture_files[] = {
    {"Zebra.js", "export const zebra = 1;\n",
     "b80b5927f642193d1aa904311b7fc49d5dc61326cac5f50043b1ad23c2056b37"},
    {"alpha.txt", "alpha", "8ed3f6ad685b959ead7022518e1af76cd816f8e8ec7ccdda1ed4018e8f2223f8"},
    {"empty.bin", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"index.html", "<p>fixture</p>\n", "3088a6ab5fc798daa361d7dbbcbd65400cbc787cf2ade0953822660775956e21"},
    {"nested.txt", "next to the folder of the same name\n",
     "1b602bf94163f4c1ef48d015e60b507f97985b720f66820c46efd365fa86016f"},
    {"nested/Upper/Case.svg", "<svg/>", "d4dc56669143034f31aa309635d4113d9ad76a02b1739da22c965ed2049be9e6"},
    {"nested/a b.txt", "a name with a space\n",
     "ef74fb330de9985464940157c134286c71a252a4f5f469424524e4e16138d373"},
    {"nested/deeper/leaf.md", "# leaf\r\nCR LF stays\r\n",
     "94587a67ef163f0728fdbcd630c7d0e56e3a772b0a85630fbf8796f24361a551"},
    {"zz/z.txt", "z", "594e519ae499312b29433b7dd8a97ff068defcba9755b6d5d00e84c524d67b06"},
    {"zz/\xc3\xa9.txt", "\xc3\xa9 after z\n", "30d948bd10dea7db43661fba63c9890ead82d145c38fe61545445fb46a7b129b"},
};

TEST(AssetGenerator, RecordsAreTheFixtureFilesInUnsignedByteOrder) {
    const auto entries = fixture_asset_table.entries;
    ASSERT_EQ(entries.size(), std::size(fixture_files));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FixtureFile& expected = fixture_files[i];
        const AssetEntry& entry = entries[i];
        EXPECT_EQ(entry.path, expected.path) << "record " << i;
        EXPECT_EQ(as_text(entry.data), expected.content) << expected.path;
        EXPECT_EQ(hex(entry.sha256), expected.sha256) << expected.path;
        // The checkout's modification time: present and after 2001.
        ASSERT_TRUE(entry.last_modified.has_value()) << expected.path;
        EXPECT_GT(*entry.last_modified, 1'000'000'000u) << expected.path;
    }
}

// The lookup's binary search agrees with the generator's order for every
// name, and reads "\" as "/".
TEST(AssetGenerator, EveryRecordIsFoundByItsPath) {
    for (const FixtureFile& file : fixture_files) {
        const AssetEntry* entry = fixture_asset_table.lookup(file.path);
        ASSERT_NE(entry, nullptr) << file.path;
        EXPECT_EQ(entry->path, file.path);

        std::string backslashed{file.path};
        std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
        EXPECT_EQ(fixture_asset_table.lookup(backslashed), entry) << backslashed;
    }
}

TEST(AssetGenerator, NamesBetweenRecordsAreNotFound) {
    const std::string_view absent[] = {
        "nested", "nested/", "nested/Upper", "nested/upper/Case.svg", "zz/\xc3\xa9", "zz/\xc3\xa9.txt/",
        "zz/\xc3.txt", "zebra.js", "empty", "\xc3\xa9.txt",
    };
    for (const std::string_view name : absent) {
        EXPECT_EQ(fixture_asset_table.lookup(name), nullptr) << name;
    }
}

}  // namespace
