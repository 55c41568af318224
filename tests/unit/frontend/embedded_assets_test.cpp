// The generated table of the real front-end build: its invariants, checked
// against assets/ itself, and the lookup rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/embedded_assets.h"
#include "front_end_files.h"
#include "sha256.h"

namespace {

// The build must define this macro as the path of the assets folder.
const std::filesystem::path assets_dir{TARNIX_TEST_ASSETS_DIR};

// Binary mode keeps CR LF as it is on platforms that translate line ends. A file that cannot be
// opened reads as empty.
std::vector<unsigned char> read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Views the bytes in place; nothing is copied.
std::string_view as_text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Comparing neighbours is enough: if each path is strictly before the next, the whole table is
// sorted and no path occurs twice.
TEST(EmbeddedAssets, RecordsAreSortedByUnsignedBytesAndUnique) {
    const auto entries = embedded_asset_table.entries;
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const auto& before = entries[i - 1].path;
        const auto& after = entries[i].path;
        // The casts matter where char is signed: there 0xC3 would be negative and sort before "A".
        // Equal paths compare as false, so a duplicate fails as well.
        const bool ascending = std::lexicographical_compare(
            before.begin(), before.end(), after.begin(), after.end(),
            [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
        EXPECT_TRUE(ascending) << "record " << i - 1 << " '" << before << "' is not before '" << after << "'";
    }
}

// The lookup reads "\" as "/", so a record whose own path held a "\" could not be matched by its
// name.
TEST(EmbeddedAssets, PathsAreRelativeWithSlashes) {
    for (const AssetEntry& entry : embedded_asset_table.entries) {
        EXPECT_FALSE(entry.path.empty());
        EXPECT_NE(entry.path.front(), '/') << entry.path;
        EXPECT_EQ(entry.path.find('\\'), std::string_view::npos) << entry.path;
        EXPECT_EQ(entry.path.find("//"), std::string_view::npos) << entry.path;
    }
}

// Hashes the embedded bytes again, so data and digest cannot drift apart unnoticed.
TEST(EmbeddedAssets, EveryDigestIsTheDigestOfItsData) {
    for (const AssetEntry& entry : embedded_asset_table.entries) {
        EXPECT_EQ(entry.sha256, sha256_of(entry.data)) << entry.path;
    }
}

// One record per file of assets/, each holding that file's bytes unchanged.
TEST(EmbeddedAssets, HoldsExactlyTheFilesOfTheAssetsDirectory) {
    // Checked first, because the directory iterator throws if the folder is missing.
    ASSERT_TRUE(std::filesystem::is_directory(assets_dir)) << assets_dir.string();
    std::size_t files = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(assets_dir)) {
        // The walk also yields the folders themselves, which have no records.
        if (!item.is_regular_file()) {
            continue;
        }
        ++files;
        // Builds the table's form of the name on every platform: Images/bell.svg below the assets
        // folder gives "Images/bell.svg", with "/" even where the system uses "\".
        const std::string path = item.path().lexically_relative(assets_dir).generic_string();
        const AssetEntry* entry = embedded_asset_table.lookup(path);
        ASSERT_NE(entry, nullptr) << path << " is in assets/ but not in the table";
        EXPECT_TRUE(std::ranges::equal(entry->data, read_file(item.path()))) << path;
        EXPECT_TRUE(entry->last_modified.has_value()) << path;
    }
    // Every file has been found by now, so an equal count rules out records without a file.
    EXPECT_EQ(embedded_asset_table.entries.size(), files);
}

TEST(EmbeddedAssets, DefaultDocumentIsTheEntryPageOfTheJsApp) {
    const AssetEntry* entry = embedded_asset_table.lookup("js_app.html");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->path, "js_app.html");
    EXPECT_TRUE(std::ranges::equal(entry->data, read_file(assets_dir / "js_app.html")));
    // Looks for the script reference in the page, so that another page stored under this name
    // would fail.
    EXPECT_NE(as_text(entry->data).find("./entrypoints/js_app/js_app.js"), std::string_view::npos);
}

// Looking up the same name twice hands out the same record, in place.
TEST(EmbeddedAssets, LookupReferencesTheTableInPlace) {
    const AssetEntry* first = embedded_asset_table.lookup("Images/Images.js");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, embedded_asset_table.lookup("Images/Images.js"));
    // The pointer must lie within the table's own array, from its first record up to but not
    // including the end.
    EXPECT_GE(first, embedded_asset_table.entries.data());
    EXPECT_LT(first, embedded_asset_table.entries.data() + embedded_asset_table.entries.size());
}

TEST(EmbeddedAssets, LookupCases) {
    struct Case {
        std::string_view name;
        std::optional<std::string_view> found;  // the record's path, or none
    };
    // Apart from "\" for "/", a name must match byte for byte: no case folding, no decoding, no
    // cleaning of "//", "." or "..". The name with length 12 is the 11 characters of "js_app.html"
    // plus a zero byte, which counts as part of the name.
    const Case cases[] = {
        {"js_app.html", "js_app.html"},
        {"Images/Images.js", "Images/Images.js"},
        {"Images\\Images.js", "Images/Images.js"},
        {front_end_files.markdown_backslashed, front_end_files.markdown},
        {front_end_files.first, front_end_files.first},  // first record
        {front_end_files.last, front_end_files.last},    // last record
        {"/js_app.html", std::nullopt},  // the handler removes leading "/", the table does not
        {"\\js_app.html", std::nullopt},
        {"JS_APP.HTML", std::nullopt},
        {"Images/", std::nullopt},
        {"Images", std::nullopt},
        {"", std::nullopt},
        {"core/i18n/locales/de.json", std::nullopt},
        {"Images//Images.js", std::nullopt},
        {"Images/./Images.js", std::nullopt},
        {"Images/../js_app.html", std::nullopt},
        {"js%5Fapp.html", std::nullopt},
        {"js_app.html ", std::nullopt},
        {"js_app.htm", std::nullopt},
        {std::string_view{"js_app.html\0", 12}, std::nullopt},
        {"\xff", std::nullopt},  // past every record
        {"A", std::nullopt},     // before every record
    };
    for (const Case& c : cases) {
        const AssetEntry* entry = embedded_asset_table.lookup(c.name);
        if (c.found) {
            ASSERT_NE(entry, nullptr) << "lookup('" << c.name << "')";
            EXPECT_EQ(entry->path, *c.found) << "lookup('" << c.name << "')";
        } else {
            // The message reads entry only when the check fails, and then it is not null.
            EXPECT_EQ(entry, nullptr) << "lookup('" << c.name << "') gave " << entry->path;
        }
    }
}

// Capital letters sort before small ones, so a case-folding order would put
// these pairs the other way round.
TEST(EmbeddedAssets, CapitalLettersSortFirst) {
    struct Case {
        std::string_view before;
        std::string_view after;
    };
    // In the first pair "3" (0x33) precedes "I" (0x49) with or without case folding. The pairs
    // after it depend on the capital: "Images/Images.js" precedes "Images/accelerometer-back.svg"
    // because "I" is 0x49 and "a" is 0x61.
    const Case cases[] = {
        {"Images/3d-rotate.svg", "Images/Images.js"},
        {front_end_files.capital_before[0], front_end_files.small_after[0]},
        {front_end_files.capital_before[1], front_end_files.small_after[1]},
        {front_end_files.capital_before[2], front_end_files.small_after[2]},
    };
    for (const Case& c : cases) {
        const AssetEntry* before = embedded_asset_table.lookup(c.before);
        const AssetEntry* after = embedded_asset_table.lookup(c.after);
        ASSERT_NE(before, nullptr) << c.before;
        ASSERT_NE(after, nullptr) << c.after;
        // The records lie in one array, so the lower address is the earlier record. Both pointers
        // must be non-null for this to mean anything, hence the fatal checks above.
        EXPECT_LT(before, after) << "'" << c.before << "' should come before '" << c.after << "'";
    }
}

}  // namespace
