// The start-up sequence: command line, discovery, the three lines on standard
// output, then print mode ends or the inspector window takes over.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

// Returns only in print mode or on failure; with a window, the event loop ends
// the process itself.
Result<void> run_startup(const std::vector<std::string>& arguments);
