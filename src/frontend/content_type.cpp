/*
 * Finds a file's content type by scanning a small constant table from the top and comparing the
 * text after the last dot; the view returned refers to constant text, so it outlives the name
 * passed in.
 */
#include "frontend/content_type.h"

#include <array>

namespace {

struct ContentTypeRow {
    std::string_view extension;
    std::string_view content_type;
};

constexpr std::array<ContentTypeRow, 11> content_types{{
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"md", "text/markdown; charset=utf-8"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"avif", "image/avif"},
    {"wasm", "application/wasm"},
    {"woff2", "font/woff2"},
}};

constexpr std::string_view unknown_content_type = "application/octet-stream";

}  // namespace

std::string_view content_type_for(std::string_view name) {
    const auto dot = name.rfind('.');
    // A dot at the very end is in range for substr: "a." gives an empty extension, which matches
    // no row and so gets the default.
    const std::string_view extension = dot == std::string_view::npos ? name : name.substr(dot + 1);
    for (const ContentTypeRow& row : content_types) {
        if (row.extension == extension) {
            return row.content_type;
        }
    }
    return unknown_content_type;
}
