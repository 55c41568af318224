// Which machines count as able to composite on a GPU: only a render node the
// process can open counts; a display-only card node or an empty folder does not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "window/gtk/module/gpu_render_node.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    std::vector<std::string> files;  // empty files made in the folder
    bool made;                       // whether the folder exists at all
    bool expected;
};

TEST(GpuRenderNode, OnlyAnOpenableRenderNodeCounts) {
    const Case cases[] = {
        {"no folder (no DRM at all)", {}, false, false},
        {"empty folder", {}, true, false},
        {"display card only", {"card0"}, true, false},
        {"render node", {"card0", "renderD128"}, true, true},
        {"render node among others", {"by-path", "renderD129"}, true, true},
    };
    for (const Case& c : cases) {
        const fs::path folder = fs::temp_directory_path() / ("tarnix_dri_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        if (c.made) {
            fs::create_directory(folder);
            for (const std::string& file : c.files) std::ofstream(folder / file) << "";
        }
        EXPECT_EQ(has_gpu_render_node(folder.c_str()), c.expected) << c.name;
        fs::remove_all(folder);
    }
}

}  // namespace
