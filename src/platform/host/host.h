#pragma once
// The GTK host: the event loop on the main thread, the window "main" with its web view, the private
// scheme and the command bridge.

#include <expected>
#include <functional>
#include <string>

#include "app/commands/command_invocation.h"
#include "app/context/host_operations.h"
#include "app/startup/app_context.h"

namespace corvala::host {

struct HostStart {
  bool automation = false;  // driven through WebKitWebDriver (test build only)
};

// Prepares the window system on the calling thread, which becomes the main thread. Fails with a
// description when there is no display to open.
std::expected<HostStart, std::string> start_host(int& argc, char**& argv);

struct HostSetup {
  const app::AppContext& context;
  // Main thread, once the window "main" exists: receives the host's operations bound to that window and
  // answers the router that the bridge hands every page call to.
  std::function<app::CommandRouter(const app::HostOperations&)> attach;
  std::function<void()> setup_hook;  // runs once on the main thread after the window "main" exists
};

// Creates the window, runs the set-up hook and then the event loop until the window closes or an exit
// is requested. Returns the process's exit code; workers may still be running then.
int run_host(const HostStart& start, HostSetup setup);

// Any thread: ends the event loop; run_host then returns `exit_code`.
void request_exit(int exit_code);

// Any thread: ends the process at once with `exit_code`, with its tasks still running (nothing joins a
// worker that may wait for the loop, a dialog or the service).
[[noreturn]] void end_process(int exit_code);

}  // namespace corvala::host
