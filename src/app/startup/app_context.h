#pragma once
// The one value the host is assembled from: the configuration, the package information, the default
// window icon and the interface's files.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "app/assets/asset_table.h"
#include "app/startup/app_config.h"

namespace corvala::app {

struct AppContext {
  AppConfig config;
  PackageInfo package;
  std::span<const std::uint8_t, 1024> default_window_icon;
  const AssetTable* assets;
};

// Fails only when the configured version is not a semantic version.
std::expected<AppContext, std::string> generated_context(const AssetTable& assets);

}  // namespace corvala::app
