#pragma once
// The application's plug-ins in registration order: the program's own `corvala-session`, then the
// file-access, dialog and updater roles. Each is initialised with its settings entry, in that order,
// while the application is built; a plug-in that refuses its settings stops the start.

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvala::app {

struct AppPlugin {
  std::string name;
  // Receives the plug-in's settings entry (null when the configuration has none).
  std::function<std::expected<void, std::string>(const nlohmann::ordered_json& settings)> initialise;
};

AppPlugin build_session_plugin();

// The four plug-ins in the order the builder registers them.
std::vector<AppPlugin> registered_plugins();

// Initialises the plug-ins in order; the first refusal ends it with a description.
std::expected<void, std::string> initialise_plugins(const std::vector<AppPlugin>& plugins,
                                                    const nlohmann::ordered_json& plugin_settings);

}  // namespace corvala::app
