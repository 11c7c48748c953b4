#pragma once
// The command surface as the run function assembles it: the dispatcher with its worker pool, the
// router the host's bridge calls, and the set-up hook that registers the managed state.

#include <cstddef>
#include <string>
#include <vector>

#include "app/commands/command_invocation.h"
#include "app/commands/native_commands.h"
#include "app/commands/native_dispatcher.h"
#include "app/commands/process_restart.h"
#include "app/commands/worker_pool.h"
#include "app/context/native_state_setup.h"

namespace corvala::app {

struct CommandSurfaceSettings {
  HostOperations host;
  std::string version;                 // the configured version
  std::vector<std::string> arguments;  // this run's arguments after the program path, as the process got them
  std::optional<OwnProgram> program;   // what a restart starts
  update::UpdaterSettings updater;
  std::size_t max_worker_threads = 64;  // blocking commands at once; more wait for a free worker
};

class CommandSurface {
 public:
  explicit CommandSurface(CommandSurfaceSettings settings);

  // Hand this to the host's bridge. Main thread only; valid while the surface lives.
  CommandRouter router();

  // The set-up hook: main thread, once, when the main window exists. Builds and registers the
  // managed state; never fails towards its caller.
  void setup_native_state(const NativeSetupInputs& inputs);

 private:
  NativeCommandDispatcher dispatcher_;
  // Declared last: destroyed first, so no task outlives the dispatcher it runs for.
  WorkerPool pool_;
};

}  // namespace corvala::app
