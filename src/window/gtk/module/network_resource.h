// Loads of network resources for the front-end (source maps and the sources
// they name), GTK's part: a file of this machine or an http(s) address, read
// off the window's thread, each piece handed to the host core as it comes.
#pragma once

#include <cstdint>
#include <string>

#include <webkit2/webkit2.h>

struct HostCore;

// The web session, made on the first http(s) load and kept.
struct ResourceLoads {
    SoupSession* session = nullptr;
};

// A file of this machine: opened without following a link at its end and
// without waiting (a named pipe never holds it up), then only a regular file
// outside the kernel's own file systems (/proc, /sys) is read, its type and
// size taken from the open file itself, so that nothing can be swapped in
// between.
void read_local_file(HostCore& core, std::uint64_t load, const std::string& path);

// An http(s) address, with the front-end's header lines ("name: value",
// separated by CR LF); a load ends after a while without a byte, and after a
// longer while in all, so that a trickling peer holds nothing for ever.
void start_web_load(ResourceLoads& loads, HostCore& core, std::uint64_t load, const std::string& url,
                    const std::string& headers);
