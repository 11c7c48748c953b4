/*
 * Defines the plug-in list and the check of each plug-in's settings at start. initialise_plugins
 * walks the list, looks up the entry under the plug-in's name and hands it to that plug-in's
 * function. Three of these functions accept anything; the updater's checks endpoints and key, and
 * its error text travels back with the plug-in's name in front.
 */
#include "app/startup/app_plugins.h"

namespace corvala::app {
namespace {

std::expected<void, std::string> accept_any(const nlohmann::ordered_json&) { return {}; }

// The updater fetches its manifest only over a secure scheme and needs its verification key.
std::expected<void, std::string> check_updater_settings(const nlohmann::ordered_json& settings) {
  if (!settings.is_object()) return std::unexpected("the updater settings are missing");
  auto endpoints = settings.find("endpoints");
  if (endpoints == settings.end() || !endpoints->is_array() || endpoints->empty()) {
    return std::unexpected("the updater has no endpoint");
  }
  for (const auto& endpoint : *endpoints) {
    if (!endpoint.is_string() || !endpoint.get<std::string>().starts_with("https://")) {
      return std::unexpected("the updater endpoint " + endpoint.dump() + " does not use https");
    }
  }
  auto key = settings.find("pubkey");
  if (key == settings.end() || !key->is_string() || key->get<std::string>().empty()) {
    return std::unexpected("the updater has no public key");
  }
  return {};
}

}  // namespace

AppPlugin build_session_plugin() { return {"corvala-session", accept_any}; }

std::vector<AppPlugin> registered_plugins() {
  return {build_session_plugin(), {"fs", accept_any}, {"dialog", accept_any}, {"updater", check_updater_settings}};
}

std::expected<void, std::string> initialise_plugins(const std::vector<AppPlugin>& plugins,
                                                    const nlohmann::ordered_json& plugin_settings) {
  for (const AppPlugin& plugin : plugins) {
    auto entry = plugin_settings.find(plugin.name);
    // A missing entry becomes JSON null, which accept_any takes and the updater's check refuses as
    // not an object.
    const nlohmann::ordered_json settings = entry == plugin_settings.end() ? nlohmann::ordered_json() : *entry;
    if (auto initialised = plugin.initialise(settings); !initialised) {
      return std::unexpected("plug-in " + plugin.name + " refused its settings: " + initialised.error());
    }
  }
  return {};
}

}  // namespace corvala::app
