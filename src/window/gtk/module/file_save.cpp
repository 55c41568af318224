#include "window/gtk/module/file_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <glib/gstdio.h>

#include "window/gtk/module/page_bridge.h"
#include "window/host_bridge/host_decisions.h"
#include "window/host_bridge/page_reply.h"

namespace {

struct PendingSave {
    WebKitWebView* web_view;  // a reference of its own: the page may go while the dialog is open
    SavedFiles* files;
    std::uint64_t id;
    std::string url;
};

std::string first_folder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
    return g_get_home_dir();
}

// Creates the file empty (or empties it): it exists from the moment it was chosen.
bool create_empty(const std::string& path) {
    const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void answer_path(WebKitWebView* web_view, std::uint64_t id, const std::string* path) {
    run_in_page(web_view, page_answer_script(id, path ? json_quote(*path) : "null"));
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingSave*>(data);
    std::string path;
    if (response == GTK_RESPONSE_ACCEPT) {
        gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (chosen) path = chosen;
        g_free(chosen);
    }
    if (!path.empty() && create_empty(path)) {
        pending->files->path_by_url[pending->url] = path;
        gchar* folder = g_path_get_dirname(path.c_str());
        pending->files->last_folder = folder;
        g_free(folder);
        answer_path(pending->web_view, pending->id, &path);
    } else {
        answer_path(pending->web_view, pending->id, nullptr);
    }
    g_object_unref(pending->web_view);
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
    if (!bus) g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
}

void save_file(GtkWindow* parent, WebKitWebView* web_view, SavedFiles& files, std::uint64_t id,
               const SaveCall& call) {
    if (!call.force_save_as) {
        const auto known = files.path_by_url.find(call.url);
        if (known != files.path_by_url.end()) {
            const std::string path = known->second;
            answer_path(web_view, id, create_empty(path) ? &path : nullptr);
            return;
        }
    }
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new("Save As", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    GtkFileChooser* file_chooser = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
    gtk_file_chooser_set_local_only(file_chooser, TRUE);
    if (files.last_folder.empty()) files.last_folder = first_folder();
    gtk_file_chooser_set_current_folder(file_chooser, files.last_folder.c_str());
    gtk_file_chooser_set_current_name(file_chooser, suggested_file_name(call.url).c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* pending = new PendingSave{WEBKIT_WEB_VIEW(g_object_ref(web_view)), &files, id, call.url};
    g_signal_connect(chooser, "response", G_CALLBACK(on_save_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void write_file_piece(WebKitWebView* web_view, const SavedFiles& files, std::uint64_t id, const WriteCall& call) {
    bool written = false;
    const auto known = files.path_by_url.find(call.url);
    if (known != files.path_by_url.end()) {
        const int fd = g_open(known->second.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
        if (fd >= 0) {
            written = true;
            std::size_t at = 0;
            while (at < call.bytes.size()) {
                const ssize_t count = ::write(fd, call.bytes.data() + at, call.bytes.size() - at);
                if (count < 0 && errno == EINTR) continue;
                if (count <= 0) {
                    written = false;
                    break;
                }
                at += static_cast<std::size_t>(count);
            }
            close(fd);
        }
    }
    if (id != 0) run_in_page(web_view, page_answer_script(id, written ? "true" : "false"));
}
