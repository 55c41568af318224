/*
 * Turns the settings file's text into WindowSettings and back. Reading first sorts the lines into
 * one slot per known name, as views into the caller's text, and only then checks the values
 * together, so the order of the lines does not matter. Either step gives up with empty settings at
 * the first fault. Writing leaves out a place or zoom that reading would refuse, since one bad
 * value would cost the reader the good ones too.
 */
#include "window/window_settings.h"

#include <array>
#include <charconv>
#include <system_error>

#include "window/page_zoom.h"

namespace {

// Desktop coordinates and sizes fit X11's 16 bits and Win32's limits alike.
constexpr int coordinate_limit = 32767;

// The order must match field_names, which is indexed by these values; field_count stays last
// because it sizes that array and the parser's slots.
enum Field { field_x, field_y, field_width, field_height, field_maximised, field_zoom, field_count };
constexpr std::array<std::string_view, field_count> field_names = {"x", "y", "width", "height", "maximised", "zoom"};

std::optional<int> parse_int(std::string_view text, int lowest, int highest) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first character it cannot use: "12px" yields 12 with `stop`
    // short of `end`. A number too large for int sets `error`.
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest) return std::nullopt;
    return value;
}

std::optional<double> parse_zoom(std::string_view text) {
    // Plain decimals only: from_chars would also take "inf", "nan" and exponents.
    for (char c : text) {
        if ((c < '0' || c > '9') && c != '.') return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The character check above lets several dots through; "1.2.5" is refused here, as the number
    // stops at the second dot.
    if (text.empty() || error != std::errc() || stop != end || !zoom_is_usable(value)) return std::nullopt;
    return value;
}

// Only lower-case letters and underscores count, so a space before the '=' ("x =120") or a digit
// in the name voids the whole text.
bool is_name(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if ((c < 'a' || c > 'z') && c != '_') return false;
    }
    return true;
}

// What parse_window_settings reads back: a place outside it is not written.
bool within_limits(const WindowPlace& place) {
    return place.x >= -coordinate_limit && place.x <= coordinate_limit && place.y >= -coordinate_limit &&
           place.y <= coordinate_limit && place.width >= 1 && place.width <= coordinate_limit && place.height >= 1 &&
           place.height <= coordinate_limit;
}

}  // namespace

WindowSettings parse_window_settings(std::string_view text) {
    if (text.size() > window_settings_size_limit) return {};
    std::array<std::optional<std::string_view>, field_count> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // With no newline left `end` is npos and the line is all that remains, so an unterminated
        // last line still counts.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !is_name(line.substr(0, equals))) return {};
        const std::string_view name = line.substr(0, equals);
        for (std::size_t field = 0; field < field_count; ++field) {
            if (name != field_names[field]) continue;
            if (values[field]) return {};
            // An empty value ("x=") still fills its slot: it counts as given and fails later in
            // its own check.
            values[field] = line.substr(equals + 1);
        }
    }

    WindowSettings settings;
    if (values[field_x] || values[field_y] || values[field_width] || values[field_height]) {
        if (!values[field_x] || !values[field_y] || !values[field_width] || !values[field_height]) return {};
        const std::optional<int> x = parse_int(*values[field_x], -coordinate_limit, coordinate_limit);
        const std::optional<int> y = parse_int(*values[field_y], -coordinate_limit, coordinate_limit);
        const std::optional<int> width = parse_int(*values[field_width], 1, coordinate_limit);
        const std::optional<int> height = parse_int(*values[field_height], 1, coordinate_limit);
        if (!x || !y || !width || !height) return {};
        WindowPlace place{*x, *y, *width, *height, false};
        if (values[field_maximised]) {
            if (*values[field_maximised] == "true") {
                place.maximised = true;
            } else if (*values[field_maximised] != "false") {
                return {};
            }
        }
        settings.place = place;
    } else if (values[field_maximised]) {
        return {};  // maximised over no rectangle
    }
    if (values[field_zoom]) {
        settings.zoom = parse_zoom(*values[field_zoom]);
        // Also drops a place already accepted above.
        if (!settings.zoom) return {};
    }
    return settings;
}

std::string window_settings_text(const WindowSettings& settings) {
    std::string text = "# tarnix_inspector: the window's place and page zoom, as the user last left them.\n";
    const std::optional<WindowPlace>& place = settings.place;
    if (place && within_limits(*place)) {
        text += "x=" + std::to_string(place->x) + "\n";
        text += "y=" + std::to_string(place->y) + "\n";
        text += "width=" + std::to_string(place->width) + "\n";
        text += "height=" + std::to_string(place->height) + "\n";
        text += std::string("maximised=") + (place->maximised ? "true" : "false") + "\n";
    }
    if (settings.zoom && zoom_is_usable(*settings.zoom)) {
        char number[32];
        // Without a precision, to_chars writes the shortest decimal that reads back as the same
        // double (1.25 gives "1.25"); the fixed format keeps out exponents, which parse_zoom
        // refuses.
        const auto [end, error] = std::to_chars(number, number + sizeof number, *settings.zoom, std::chars_format::fixed);
        if (error == std::errc()) text += "zoom=" + std::string(number, end) + "\n";
    }
    return text;
}
