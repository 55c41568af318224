#include "window/gtk/module/window_settings_file.h"

#include <cstdio>
#include <string>

#include <glib.h>
#include <glib/gstdio.h>

namespace {

std::string folder_path() {
    gchar* path = g_build_filename(g_get_user_config_dir(), std::string(window_settings_folder).c_str(), nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

std::string file_path() { return folder_path() + "/" + std::string(window_settings_file); }

}  // namespace

WindowSettings read_window_settings() {
    std::FILE* file = std::fopen(file_path().c_str(), "rb");
    if (!file) return {};
    // One byte past the limit tells a file that is too large from one that fits.
    std::string text(window_settings_size_limit + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return {};
    return parse_window_settings(text);
}

void write_window_settings(const WindowSettings& settings) {
    if (g_mkdir_with_parents(folder_path().c_str(), 0700) != 0) return;
    const std::string text = window_settings_text(settings);
    g_file_set_contents(file_path().c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
}
