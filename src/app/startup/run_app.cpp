#include "app/startup/run_app.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/assets/embedded_assets.h"
#include "app/commands/command_surface.h"
#include "app/startup/app_context.h"
#include "app/startup/app_plugins.h"
#include "app/startup/process_environment.h"
#include "app/startup/service_transport.h"
#include "backend/service_origin.h"
#include "platform/credentials/secret_service_store.h"
#include "platform/host/host.h"

namespace corvala::app {
namespace {

constexpr int start_failure_exit_code = 101;
constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;

int fail_start(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return start_failure_exit_code;
}

struct ContextJob {
  const AssetTable* assets;
  std::optional<std::expected<AppContext, std::string>> result;
};

void* build_context(void* data) {
  auto& job = *static_cast<ContextJob*>(data);
  job.result = generated_context(*job.assets);
  return nullptr;
}

// Builds the context on a thread with an 8 MiB stack and waits for it at once.
std::expected<AppContext, int> build_context_on_thread(const AssetTable& assets) {
  ContextJob job{&assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_thread_stack);
  pthread_t thread;
  int error = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return std::unexpected(fail_start(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error)));
  }
  pthread_join(thread, nullptr);
  if (!*job.result) {
    std::fprintf(stderr, "%s\n", job.result->error().c_str());
    return std::unexpected(fail_start("the generated application context panicked during creation"));
  }
  return std::move(**job.result);
}

update::UpdaterSettings updater_settings(const AppConfig& config, const common::TransportSettings& transport) {
  const nlohmann::ordered_json& updater = config.plugin_settings.at("updater");
  return {updater.at("endpoints").at(0).get<std::string>(), updater.at("pubkey").get<std::string>(), transport};
}

}  // namespace

int run_app(int argc, char** argv) {
  clear_secret_leaking_environment();
  // A restart starts the program again with the arguments it got, before the window system edits them.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Resolved before an update could replace the executable.
  const std::optional<OwnProgram> program = own_program_at_start(argc > 0 ? argv[0] : nullptr);
  const std::vector<AppPlugin> plugins = registered_plugins();

  std::expected<AppContext, int> context = build_context_on_thread(embedded_asset_table());
  if (!context) return context.error();

  std::expected<host::HostStart, std::string> started = host::start_host(argc, argv);
  if (!started) return fail_start("安装版启动失败，请核对本机配置: " + started.error());
  if (auto initialised = initialise_plugins(plugins, context->config.plugin_settings); !initialised) {
    return fail_start("安装版启动失败，请核对本机配置: " + initialised.error());
  }

  std::expected<common::TransportSettings, std::string> reached = service_transport();
  if (!reached) return fail_start("安装版启动失败，请核对本机配置: " + reached.error());
  const common::TransportSettings& transport = *reached;
  NativeSetupInputs setup_inputs{
      .service_address = backend::configured_service_address(),
      .application_identifier = context->config.identifier,
      .credential_store = std::make_shared<credentials::SecretServiceStore>(),
      .transport = transport,
      .host = {},
  };
  // Lives until the process ends: its workers are never joined.
  std::optional<CommandSurface> surface;
  auto attach = [&](const HostOperations& operations) {
    setup_inputs.host = operations;
    surface.emplace(CommandSurfaceSettings{.host = operations,
                                           .version = context->config.version,
                                           .arguments = arguments,
                                           .program = program,
                                           .updater = updater_settings(context->config, transport)});
    return surface->router();
  };
  auto setup_hook = [&] { surface->setup_native_state(setup_inputs); };

  // Run events (window, web-view and exit requests) get no handling of the program's own.
  const int exit_code = host::run_host(*started, {*context, attach, setup_hook});
  // The process ends with the loop, at once, with its tasks still running: a task may wait for a
  // dialog or for the service, and nothing waits for it (no destructor joins a worker).
  host::end_process(exit_code);
}

}  // namespace corvala::app
