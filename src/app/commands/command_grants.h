#pragma once
// Which of the framework's own commands the page may call: the resolved grant table and its decision.

#include <string>
#include <string_view>
#include <vector>

namespace corvala::app {

enum class ExecutionContext { local, remote };

struct GrantEntry {
  ExecutionContext context;
  std::vector<std::string> window_labels;   // wildcard patterns (`*`, `?`)
  std::vector<std::string> webview_labels;  // wildcard patterns
};

struct ResolvedGrants {
  // Command key ("plugin:" + plug-in + "|" + command) to its grant entries, in byte order of the key.
  std::vector<std::pair<std::string, std::vector<GrantEntry>>> allowed;
  std::vector<std::string> denied;
  bool check_application_commands = false;
};

// The grants compiled into this program: the nine core default sets, for the window "main" at the
// application's own origin.
const ResolvedGrants& compiled_grants();

bool label_pattern_matches(std::string_view pattern, std::string_view label);

struct AccessRequest {
  std::string_view command;
  std::string_view window_label;
  std::string_view webview_label;
  bool local_origin;  // the calling page is at the application's own origin
};

// True when the command may run: plug-in commands need a matching grant; other commands need one
// only from a remote origin (or when application commands are checked).
bool command_access_allowed(const ResolvedGrants& grants, const AccessRequest& request);

// The refusal of a command without access.
std::string command_not_allowed_text(std::string_view command);

}  // namespace corvala::app
