/*
 * Decides whether a page may call a command, by looking its key up in a grant table built once.
 * resolve_grants flattens the per-plug-in lists into sorted keys, each with the same entry for the
 * window main, and compiled_grants keeps the result. command_access_allowed settles a request in
 * order: application commands from the own origin, denied names, the table lookup, and last the
 * entries, which entry_matches checks by origin and then by label through label_pattern_matches.
 */
#include "app/commands/command_grants.h"

#include <algorithm>
#include <array>

namespace corvala::app {
namespace {

struct GrantedPlugin {
  std::string_view plugin;
  std::vector<std::string_view> commands;
};

// The commands of the core default sets, by plug-in.
const std::array<GrantedPlugin, 9>& granted_plugins() {
  static const std::array<GrantedPlugin, 9> plugins{{
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "version", "webkit_version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                  "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                  "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                  "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                  "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                  "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                  "scale_factor",       "scene_identifier",   "theme",           "title"}},
  }};
  return plugins;
}

ResolvedGrants resolve_grants() {
  ResolvedGrants grants;
  // The members are context, window labels and webview labels, in that order. The webview list
  // stays empty, so only the window's label can match.
  const GrantEntry main_window_at_own_origin{ExecutionContext::local, {"main"}, {}};
  for (const auto& plugin : granted_plugins()) {
    for (auto command : plugin.commands) {
      std::string key = "plugin:";
      key.append(plugin.plugin).append("|").append(command);
      grants.allowed.emplace_back(std::move(key), std::vector<GrantEntry>{main_window_at_own_origin});
    }
  }
  // command_access_allowed searches with lower_bound, which needs this order; the table above may
  // therefore list plug-ins and commands in any order.
  std::ranges::sort(grants.allowed, {}, &std::pair<std::string, std::vector<GrantEntry>>::first);
  return grants;
}

bool entry_matches(const GrantEntry& entry, const AccessRequest& request) {
  // Every compiled entry is local; a remote entry would need an address pattern, which none carries.
  if (entry.context != ExecutionContext::local || !request.local_origin) return false;
  auto matches = [](std::string_view label) {
    return [label](const std::string& pattern) { return label_pattern_matches(pattern, label); };
  };
  // One matching label in either list is enough; with both lists empty the entry matches nothing.
  return std::ranges::any_of(entry.webview_labels, matches(request.webview_label)) ||
         std::ranges::any_of(entry.window_labels, matches(request.window_label));
}

}  // namespace

const ResolvedGrants& compiled_grants() {
  // Built on the first call; C++ runs this initialisation once even when several threads arrive
  // together.
  static const ResolvedGrants grants = resolve_grants();
  return grants;
}

bool label_pattern_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob match with one backtrack point for the last `*`.
  std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
  // A star first stands for nothing and grows by one character at each later mismatch. Pattern
  // "a*c" on "abcc": the star takes "b" and "c" matches, but the label goes on, so the star grows
  // to "bc" and the last "c" ends both.
  while (l < label.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p;
      ++l;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The whole pattern must be used up: "main?" does not match "main".
  return p == pattern.size();
}

bool command_access_allowed(const ResolvedGrants& grants, const AccessRequest& request) {
  const bool plugin_command = request.command.starts_with("plugin:");
  // This comes before the denied list, so that list does not stop application commands from the
  // own origin unless check_application_commands is set.
  if (!plugin_command && request.local_origin && !grants.check_application_commands) return true;

  if (std::ranges::find(grants.denied, request.command) != grants.denied.end()) return false;
  auto found = std::ranges::lower_bound(grants.allowed, request.command, {},
                                        &std::pair<std::string, std::vector<GrantEntry>>::first);
  // lower_bound gives the first key not less than the request: "plugin:app|nam" lands on
  // "plugin:app|name", so equality must be tested too.
  if (found == grants.allowed.end() || found->first != request.command) return false;
  return std::ranges::any_of(found->second, [&](const GrantEntry& entry) { return entry_matches(entry, request); });
}

std::string command_not_allowed_text(std::string_view command) {
  std::string text = "Command ";
  text.append(command).append(" not allowed by ACL");
  return text;
}

}  // namespace corvala::app
