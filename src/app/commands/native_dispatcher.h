#pragma once
// The one handler of the native commands: exact names, arguments by kind, the window guard, the
// set-up check, then the command's work inline on the main thread or as a task on a worker.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/command_answers.h"
#include "app/commands/command_invocation.h"
#include "app/commands/main_thread.h"
#include "app/commands/native_commands.h"
#include "app/context/native_state.h"

namespace corvala::app {

struct DispatcherServices {
  CommandServices services;
  PostToMain post_to_main;
  // Runs a task on a worker thread; returns at once.
  TaskRunner run_task;
  NativeCommandTable commands = native_command_table();
};

class NativeCommandDispatcher {
 public:
  explicit NativeCommandDispatcher(DispatcherServices services);

  // Registers the managed state; like any managed state, the first value registered stays.
  void manage_state(NativeState state);

  // Main thread. False, leaving both arguments untouched, when the name is not a native command. True
  // otherwise, with both taken over: an inline command has answered on return (or the process is
  // restarting), a spawned one answers later from its task.
  bool dispatch_native_command(CommandInvocation& invocation, CommandResponder& respond);

 private:
  std::shared_ptr<const NativeState> managed_state() const;
  void run_inline(const NativeCommandSpec& command, const CommandInvocation& invocation,
                  const CommandResponder& respond) const;
  // `arrival_address` is the window's address as the call arrived, read on the main thread.
  void run_spawned(const NativeCommandSpec& command, const CommandInvocation& invocation,
                   const std::optional<std::string>& arrival_address, const CommandResponder& respond) const;

  DispatcherServices services_;
  std::atomic<std::shared_ptr<const NativeState>> state_;
};

}  // namespace corvala::app
