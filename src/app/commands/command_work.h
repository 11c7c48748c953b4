#pragma once
// The shape of a native command's own work and of what it may use beyond its arguments.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/command_arguments.h"
#include "app/commands/command_invocation.h"
#include "app/context/host_operations.h"
#include "common/task_runner.h"
#include "update/update_progress.h"
#include "update/updater.h"

namespace corvala::app {

struct NativeContext;

// The application handle as commands see it.
struct AppHandle {
  std::string version;  // the configured version's semantic-version text
  // Starts this program again with its arguments and asks the host to end this process; fails, with
  // this process running on, when the new process could not be started.
  std::function<std::expected<void, std::string>()> restart;
};

// What the commands' work uses of the running program, fixed when the command surface is built.
struct CommandServices {
  AppHandle app;
  HostOperations host;
  update::UpdaterSettings updater;
  std::vector<std::string> arguments;  // this run's arguments after the program path
  std::function<update::UpdateProgress()> update_progress = update::snapshot_update_progress;
};

using common::TaskRunner;

struct CommandCall {
  const CommandArguments& arguments;
  const WindowHandle& window;              // its address may be read from a worker
  std::shared_ptr<NativeContext> context;  // for commands that use the native context; null otherwise
  const CommandServices& services;
  // For work that answers later, once a transfer on the network thread is done: the call's
  // responder, and where the rest of the work runs (a task that settles the call should it fail).
  const CommandResponder& respond;
  const TaskRunner& run_task;
};

// A command's own work, run once its arguments, the window guard and the set-up check have passed.
// Nothing means that the work answers later through `respond`, or that the process is ending and
// the call stays unanswered.
using CommandWork = std::function<std::optional<CommandAnswer>(const CommandCall&)>;

}  // namespace corvala::app
