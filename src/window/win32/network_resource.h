// Loads of network resources for the front-end (source maps and the sources
// they name), the Windows part: a file of this machine or an http(s)
// address, each read on a thread of its own that posts what it gets to the
// window, whose procedure hands it to the host core. No load holds up the
// window: nothing is read inside one of the runtime's events.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct HostCore;

inline constexpr UINT network_piece_message = WM_APP + 4;

// A file of this machine (a UTF-8 path): opened without following a link at
// its end, then only a file on a disk is read (never a pipe or a device).
// Sets `*thread_started` once the thread began.
void read_local_file(HWND window, std::uint64_t load, const std::string& path, bool* thread_started);

// An http(s) address with the front-end's header lines ("name: value",
// separated by CR LF).
void start_web_load(HWND window, std::uint64_t load, const std::string& url, const std::string& headers,
                    bool* thread_started);

// In the window's procedure: a piece of a load, handed to the host core (a
// load the core ended stops at its next piece). Other messages pass untouched.
void handle_network_piece_message(HostCore& core, UINT message, LPARAM lparam);
