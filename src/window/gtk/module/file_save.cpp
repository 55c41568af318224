/*
 * Asks for a save path without blocking, and writes files in separate pieces. ask_save_path shows
 * the dialog and returns; the answer comes later from the main loop to on_save_response, which
 * passes it to the host core and frees what the dialog needed. The writing functions keep no
 * descriptor between calls, so create_empty_file has to succeed for a path before append_to_file
 * can add to it.
 */
#include "window/gtk/module/file_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <glib/gstdio.h>

#include "window/host_bridge/host_actions.h"

namespace {

// Made in ask_save_path and deleted in on_save_response; `folder` and `core` are borrowed and must
// outlive the dialog.
struct OpenDialog {
    SaveFolder* folder;
    HostCore* core;
    std::uint64_t request;
};

// XDG's Downloads folder; where no user-dirs file names one, ~/Downloads
// when it exists, as Chromium opens there; else the home folder.
std::string first_folder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const char* home = g_get_home_dir();
    // user-dirs turns a folder off by pointing it at the home folder, so that value counts as
    // none.
    if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR) && g_strcmp0(downloads, home) != 0) return downloads;
    gchar* fallback = g_build_filename(home, "Downloads", nullptr);
    std::string folder = g_file_test(fallback, G_FILE_TEST_IS_DIR) ? fallback : home;
    g_free(fallback);
    return folder;
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<OpenDialog*>(data);
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
        gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (chosen) {
            path = chosen;
            gchar* folder = g_path_get_dirname(chosen);
            pending->folder->last = folder;
            g_free(folder);
        }
        g_free(chosen);
    }
    // Reached on cancel too, with no path, so the request gets its answer either way.
    save_path_chosen(*pending->core, pending->request, path);
    delete pending;
    g_object_unref(dialog);
}

}  // namespace

void keep_dialog_settings_without_session_bus() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    gchar* session_bus = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    const bool bus = g_file_test(session_bus, G_FILE_TEST_EXISTS);
    g_free(session_bus);
    // FALSE leaves a value that is already set.
    if (!bus) g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
}

void ask_save_path(GtkWindow* parent, SaveFolder& folder, HostCore& core, std::uint64_t request,
                   const std::string& suggested_name) {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new("Save As", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    GtkFileChooser* file_chooser = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
    gtk_file_chooser_set_local_only(file_chooser, TRUE);
    if (folder.last.empty()) folder.last = first_folder();
    gtk_file_chooser_set_current_folder(file_chooser, folder.last.c_str());
    gtk_file_chooser_set_current_name(file_chooser, suggested_name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* pending = new OpenDialog{&folder, &core, request};
    g_signal_connect(chooser, "response", G_CALLBACK(on_save_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

bool create_empty_file(const std::string& path) {
    const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool append_to_file(const std::string& path, std::string_view bytes) {
    // Without O_CREAT, a file removed between two pieces makes this fail instead of starting again
    // with its beginning lost.
    const int fd = g_open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    if (fd < 0) return false;
    bool written = true;
    while (!bytes.empty()) {
        // write may take only part: if 60 of 100 bytes go out, the next turn offers the remaining
        // 40.
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            written = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    close(fd);
    return written;
}
