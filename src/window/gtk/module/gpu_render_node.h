// Whether the machine can composite a web view on a GPU.
#pragma once

// True when `dri_folder` (normally /dev/dri) holds a DRM render node that this
// process may open: only then can the engine composite on a GPU. Without one,
// compositing runs on the CPU (Mesa's llvmpipe) and costs more than it saves.
bool has_gpu_render_node(const char* dri_folder);
