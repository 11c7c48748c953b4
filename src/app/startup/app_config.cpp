/*
 * Assembles the compiled-in configuration from constants here and from the build settings.
 * make_app_config fills one value in a single pass, with helpers building the window, the policy
 * text and the updater entry. The version, the update host and the updater's key come from the
 * build; the rest is fixed here.
 */
#include "app/startup/app_config.h"

#include "build_settings.h"

namespace corvala::app {
namespace {

constexpr const char* product_name = "Selvane";

// The endpoint of the bridge's pseudo-host in its plain-http form; the policy lets the page reach it
// and nothing else.
constexpr const char* ipc_origin = "http://ipc.localhost";

WindowOptions main_window() {
  WindowOptions window;
  window.label = "main";
  window.url = "index.html";
  window.title = product_name;
  window.width = 1180;
  window.height = 800;
  window.min_width = 360;
  window.min_height = 600;
  return window;
}

std::string policy_text() {
  return std::string(
             "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
             "connect-src ipc: ") +
         ipc_origin + "; object-src 'none'; frame-src 'none'; base-uri 'none'";
}

nlohmann::ordered_json updater_settings() {
  // Keys in byte order.
  nlohmann::ordered_json settings;
  // array() makes the single address a one-element list; the updater's settings check refuses
  // anything but a non-empty array.
  settings["endpoints"] = nlohmann::ordered_json::array(
      {std::string("https://") + build::update_host + "/downloads/selvane/updates/latest.json"});
  settings["pubkey"] = build::update_public_key;
  // The inner pair starts with a string, so the JSON library reads this as the object
  // {"installMode": "passive"}.
  settings["windows"] = {{"installMode", "passive"}};
  return settings;
}

}  // namespace

AppConfig make_app_config() {
  AppConfig config;
  config.product_name = product_name;
  config.version = build::app_version;
  config.identifier = "com.kavrin.corvala.stagetest";
  config.main_window = main_window();
  config.security.content_security_policy = policy_text();
  config.plugin_settings["updater"] = updater_settings();
  return config;
}

}  // namespace corvala::app
