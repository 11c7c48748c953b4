#pragma once

#include "app/assets/asset_table.h"

namespace corvala::app {

// The interface's files as the build embedded them (generated from the web build).
const AssetTable& embedded_asset_table();

}  // namespace corvala::app
