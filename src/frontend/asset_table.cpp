#include "frontend/asset_table.h"

#include <algorithm>
#include <string>

const AssetEntry* AssetTable::lookup(std::string_view name) const {
    // The key is the name with "\" as "/". Only a name that holds a "\" needs
    // a copy; the front-end's own requests never do.
    std::string converted;
    std::string_view key = name;
    if (name.find('\\') != std::string_view::npos) {
        converted.assign(name);
        std::replace(converted.begin(), converted.end(), '\\', '/');
        key = converted;
    }
    // std::string_view compares through char_traits<char>, which orders bytes
    // as unsigned char: the table's order.
    const auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                        [](const AssetEntry& entry, std::string_view wanted) {
                                            return entry.path < wanted;
                                        });
    if (found == entries.end() || found->path != key) {
        return nullptr;
    }
    return &*found;
}
