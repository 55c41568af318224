/*
 * Tries the folder's renderD entries until one opens for reading and writing; a missing folder
 * gives false.
 */
#include "window/gtk/module/gpu_render_node.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

bool has_gpu_render_node(const char* dri_folder) {
    DIR* folder = ::opendir(dri_folder);
    if (!folder) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
        const std::string path = std::string(dri_folder) + "/" + entry->d_name;
        // Opening is the test, as a listed node may still refuse this user.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}
