/*
 * Builds the command surface's failure texts by plain concatenation; names and reasons go in
 * unescaped, as given.
 */
#include "app/commands/command_failures.h"

namespace corvala::app {

std::string command_not_found_text(std::string_view command) {
  std::string text = "command ";
  text.append(command).append(" not found");
  return text;
}

// Key data, command save and reason "expected a string" give "invalid args `data` for command
// `save`: expected a string".
std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

std::string state_not_managed_text(std::string_view command, std::string_view key) {
  std::string text = "state not managed for field `";
  text.append(key).append("` on command `").append(command).append("`");
  return text;
}

}  // namespace corvala::app
