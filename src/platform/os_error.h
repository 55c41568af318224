// Operating-system error codes as text: "{system message} (os error {code})".
#pragma once

#include <cstdint>
#include <string>

// errno on Linux; GetLastError/WSAGetLastError codes and HRESULTs on Windows.
std::string os_error_text(std::int64_t code);

// The calling thread's last socket error code (errno, or WSAGetLastError).
std::int64_t last_socket_error();
