/*
 * Turns the compiled-in configuration into the application context, or into an error text when its
 * version does not parse.
 */
#include "app/startup/app_context.h"

#include <optional>

#include "app/assets/default_window_icon.h"
#include "common/semver.h"

namespace corvala::app {

std::expected<AppContext, std::string> generated_context(const AssetTable& assets) {
  AppConfig config = make_app_config();
  std::optional<common::SemanticVersion> version = common::parse_semver(config.version);
  if (!version) return std::unexpected("the configured version \"" + config.version + "\" is not a semantic version");

  PackageInfo package;
  package.name = config.product_name;
  package.version = common::semver_to_text(*version);
  package.package_name = "corvala-native";
  // The package took its copy of the name above, before config is moved from; the asset table is
  // held by address and must outlive the context.
  return AppContext{std::move(config), std::move(package), default_window_icon, &assets};
}

}  // namespace corvala::app
