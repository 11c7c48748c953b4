#pragma once
// The compiled-in application configuration: identity, version, the one window, the content security
// policy and the updater's settings. There is no settings file; nothing changes these values at run time.

#include <string>

#include <nlohmann/json.hpp>

namespace corvala::app {

// The options of the main window that the GTK host honours. Options that only steer other platforms'
// window systems are not kept.
struct WindowOptions {
  std::string label;
  std::string url;  // relative to the application origin
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool center = false;
  bool resizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool focus = true;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool incognito = false;  // the web view keeps its data on disk
  bool javascript_disabled = false;
};

struct SecurityConfig {
  // Sent with every HTML answer, extended by its nonce and hash sources.
  std::string content_security_policy;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowOptions main_window;
  SecurityConfig security;
  // Plug-in name to its settings; only the updater takes any.
  nlohmann::ordered_json plugin_settings;
};

// Name and version the application reports about itself.
struct PackageInfo {
  std::string name;
  std::string version;  // the semantic-version text of the configured version
  std::string authors;
  std::string description;
  std::string package_name;
};

AppConfig make_app_config();

}  // namespace corvala::app
