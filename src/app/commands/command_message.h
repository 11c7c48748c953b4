#pragma once
// Reading the page's command message, the JSON text {cmd, args} that the bridge carries.

#include <expected>
#include <string>
#include <string_view>

#include "app/commands/command_invocation.h"

namespace corvala::app {

inline constexpr std::string_view invalid_command_message_text = "invalid command message";

// The command name and its arguments (the window is left for the bridge to fill in). A message nested
// deeper than stored records may be is refused with the invalid-argument text of the member that
// holds the nesting, and nothing deeper than that limit is ever built: no later copy or serialisation
// can then run out of stack.
std::expected<CommandInvocation, std::string> read_command_message(std::string_view text);

}  // namespace corvala::app
