/*
 * Wires the dispatcher, its worker pool and the host's operations together. The settings die with
 * the constructor call, so the services copy what they need from them, and only the pool is held
 * by reference. Calls come in through the router, and the set-up hook hands the native state to
 * the same dispatcher.
 */
#include "app/commands/command_surface.h"

#include <utility>

#include "app/commands/command_router.h"
#include "update/installer_launcher.h"

namespace corvala::app {
namespace {

DispatcherServices dispatcher_services(const CommandSurfaceSettings& settings, WorkerPool& pool) {
  const HostOperations& host = settings.host;
  return {
      .services = {.app = {.version = settings.version,
                           .restart =
                               [program = settings.program, arguments = settings.arguments, quit = host.quit] {
                                 return restart_application(program, arguments, update::start_detached, quit);
                               }},
                   .host = host,
                   .updater = settings.updater,
                   .arguments = settings.arguments},
      .post_to_main = host.post_to_main,
      .run_task = [&pool](std::function<void()> task) { pool.submit(std::move(task)); },
  };
}

}  // namespace

// `pool_` is not yet constructed when the services are built, so `run_task` may only store the
// reference here and must not submit anything.
CommandSurface::CommandSurface(CommandSurfaceSettings settings)
    : dispatcher_(dispatcher_services(settings, pool_)), pool_(settings.max_worker_threads) {}

CommandRouter CommandSurface::router() { return make_command_router(dispatcher_); }

void CommandSurface::setup_native_state(const NativeSetupInputs& inputs) {
  // Without `app::` the name would find this member instead of the free function.
  dispatcher_.manage_state(app::setup_native_state(inputs));
}

}  // namespace corvala::app
