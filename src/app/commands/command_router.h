#pragma once
// Every call of the page enters here on the main thread: the access decision first, then the
// framework's own commands (none is built) or the native command dispatcher.

#include "app/commands/command_grants.h"
#include "app/commands/command_invocation.h"
#include "app/commands/native_dispatcher.h"

namespace corvala::app {

// The router hands native commands to the dispatcher, which must outlive it.
CommandRouter make_command_router(NativeCommandDispatcher& dispatcher,
                                  const ResolvedGrants& grants = compiled_grants());

}  // namespace corvala::app
