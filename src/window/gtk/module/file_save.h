// Saving for the front-end, GTK's part of it (the host core keeps which file
// belongs to which address): the Save dialog, GTK's native file chooser, in
// the folder used last, and the files written piece by piece as the page
// sends them, so that a file of hundreds of megabytes is never held whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

struct HostCore;

// The folder the next Save dialog opens in: the last one chosen, at first the
// user's Downloads folder.
struct SaveFolder {
    std::string last;
};

// The Save dialog keeps its own settings (its size, the sort order) through
// GSettings, whose dconf store needs the session bus: without one it would
// warn on standard error at every change, so then they are kept in memory
// for the run. Call before GTK starts; a GSETTINGS_BACKEND given is kept.
void keep_dialog_settings_without_session_bus();

// Shows the Save dialog offering `suggested_name`; when it closes, the host
// core hears the chosen path (or none) for `request`. `core` outlives it.
void ask_save_path(GtkWindow* parent, SaveFolder& folder, HostCore& core, std::uint64_t request,
                   const std::string& suggested_name);

// Creates the file empty, or empties it.
bool create_empty_file(const std::string& path);

// Appends `bytes` to the existing file; false unless all were written.
bool append_to_file(const std::string& path, std::string_view bytes);
