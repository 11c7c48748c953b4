#include "app/commands/command_router.h"

#include <utility>

#include "app/commands/command_failures.h"
#include "app/commands/window_guard.h"

namespace corvala::app {

CommandRouter make_command_router(NativeCommandDispatcher& dispatcher, const ResolvedGrants& grants) {
  return [&dispatcher, &grants](CommandInvocation invocation, CommandResponder respond) {
    const std::optional<std::string> address =
        invocation.window.current_address ? invocation.window.current_address() : std::nullopt;
    // An address that cannot be read is left to the window guard, which refuses it with its own text.
    const bool local_origin = !address || is_application_address(*address);
    // The host's one web view carries the window's label.
    const AccessRequest request{invocation.name, invocation.window.label, invocation.window.label, local_origin};
    if (!command_access_allowed(grants, request)) {
      respond(std::unexpected(command_not_allowed_text(invocation.name)));
      return;
    }
    // The framework's own commands are not part of this host: a granted one is simply not found.
    if (dispatcher.dispatch_native_command(invocation, respond)) return;
    respond(std::unexpected(command_not_found_text(invocation.name)));
  };
}

}  // namespace corvala::app
