/*
 * Stateless byte checks that decide whether text may stand as a header's name or value; an empty
 * value passes, an empty name does not.
 */
#include "frontend/header_field.h"

bool is_visible_header_value(std::string_view value) {
    for (const char c : value) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) {
            return false;
        }
    }
    return true;
}

bool is_lower_case_header_name(std::string_view name) {
    constexpr std::string_view token_punctuation = "!#$%&'*+-.^_`|~";
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             token_punctuation.find(c) != std::string_view::npos;
        if (!allowed) {
            return false;
        }
    }
    return true;
}
