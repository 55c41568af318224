// Saving for the front-end: the Save dialog (GTK's native file chooser) for a
// name the front-end suggests, in the folder used last, then the content
// written to the chosen file piece by piece as the page sends it, so that a
// file of hundreds of megabytes is never held whole. A cancelled dialog
// creates nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "window/host_bridge/host_message.h"

// The files chosen for the front-end's addresses in this run, and the folder
// of the last one (at first the user's Downloads folder).
struct SavedFiles {
    std::map<std::string, std::string> path_by_url;
    std::string last_folder;
};

// The Save dialog keeps its own settings (its size, the sort order) through
// GSettings, whose dconf store needs the session bus: without one it would
// warn on standard error at every change, so then they are kept in memory
// for the run. Call before GTK starts; a GSETTINGS_BACKEND given is kept.
void keep_dialog_settings_without_session_bus();

// Answers call `id` with the chosen path, or null when the dialog was
// cancelled or the file could not be created. Without force_save_as, an
// address saved before in this run is written again to the same file.
void save_file(GtkWindow* parent, WebKitWebView* web_view, SavedFiles& files, std::uint64_t id,
               const SaveCall& call);

// Appends the piece to the file saved for its address; answers call `id`
// (when not 0) with whether it was written.
void write_file_piece(WebKitWebView* web_view, const SavedFiles& files, std::uint64_t id, const WriteCall& call);
