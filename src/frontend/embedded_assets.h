// The DevTools front-end build from assets/, generated into the program at
// build time. Constant-initialised: usable before main and from any thread.
#pragma once

#include "frontend/asset_table.h"

extern const AssetTable embedded_asset_table;
