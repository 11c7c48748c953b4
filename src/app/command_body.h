#pragma once
// The shape of a spawned command's own work, and the table through which the dispatcher finds it.

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/command_arguments.h"
#include "app/command_invocation.h"

namespace corvala::app {

struct NativeContext;

// The application handle as commands see it.
struct AppHandle {
  std::string version;  // the configured version's semantic-version text
  // Starts this program again with its arguments and asks the host to end this process; fails, with
  // this process running on, when the new process could not be started.
  std::function<std::expected<void, std::string>()> restart;
};

struct CommandCall {
  const CommandArguments& arguments;
  const WindowHandle& window;              // its address may be read from the worker
  std::shared_ptr<NativeContext> context;  // for commands that need the native context; null otherwise
  const AppHandle& app;
};

// A spawned command's own work, run once its arguments, the window guard and the set-up check have
// passed. Nothing means that the process is ending and the call stays unanswered.
using CommandBody = std::function<std::optional<CommandAnswer>(const CommandCall&)>;

// Spawned command name to its body.
using NativeCommandBodies = std::map<std::string, CommandBody, std::less<>>;

}  // namespace corvala::app
