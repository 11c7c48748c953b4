/*
 * Assembles the command surface: the settings become the dispatcher's services, and router()
 * builds the page's entry point on that dispatcher. Tasks run on the pool, and setup_native_state
 * hands the dispatcher its managed state.
 */
#include "app/command_surface.h"

#include <utility>

#include "app/command_router.h"
#include "app/process_restart.h"

namespace corvala::app {
namespace {

DispatcherServices dispatcher_services(const CommandSurfaceSettings& settings, WorkerPool& pool) {
  const HostOperations& host = settings.host;
  return {
      .app = {.version = settings.version,
              .restart = [arguments = settings.arguments, quit = host.quit] {
                // arguments and quit are the closure's own copies, since the settings end with the
                // constructor.
                return restart_application(arguments, update::launch_detached, quit);
              }},
      .post_to_main = host.post_to_main,
      .run_task = [&pool](std::function<void()> task) { pool.submit(std::move(task)); },
      .bodies = native_command_bodies(
          {.host = host, .updater = settings.updater, .version = settings.version, .arguments = settings.arguments}),
  };
}

}  // namespace

// dispatcher_services only binds a reference to pool_ and submits nothing itself.
CommandSurface::CommandSurface(CommandSurfaceSettings settings)
    : dispatcher_(dispatcher_services(settings, pool_)), pool_(settings.max_worker_threads) {}

CommandRouter CommandSurface::router() { return make_command_router(dispatcher_); }

void CommandSurface::setup_native_state(const NativeSetupInputs& inputs) {
  dispatcher_.manage_state(app::setup_native_state(inputs));
}

}  // namespace corvala::app
