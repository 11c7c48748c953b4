#include "app/run_app.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/app_plugins.h"
#include "app/command_invocation.h"
#include "app/embedded_assets.h"
#include "platform/host/host.h"

namespace corvala::app {
namespace {

constexpr int start_failure_exit_code = 101;
constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;

// What the run function puts together before anything starts.
struct AppBuilder {
  std::vector<AppPlugin> plugins;
  std::function<void()> setup_hook = [] {};  // the default hook does nothing
  CommandRouter router;
};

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

// Stands in for the native command router until the dispatcher is wired in.
CommandRouter make_command_router() {
  return [](CommandInvocation call, CommandResponder respond) {
    respond(std::unexpected("command " + call.name + " not found"));
  };
}

}  // namespace

int run_app(int argc, char** argv) {
  AppBuilder builder;
  builder.plugins = registered_plugins();
  // Set-up hook, run once on the main thread after the window "main" exists: setup_native_state
  // takes the builder's default hook's place here.
  builder.router = make_command_router();

  std::expected<AppContext, int> context = build_context_on_thread(embedded_asset_table());
  if (!context) return context.error();

  std::expected<host::HostStart, std::string> started = host::start_host(argc, argv);
  if (!started) return fail_start("安装版启动失败，请核对本机配置: " + started.error());
  if (auto initialised = initialise_plugins(builder.plugins, context->config.plugin_settings); !initialised) {
    return fail_start("安装版启动失败，请核对本机配置: " + initialised.error());
  }

  // Run events (window, web-view and exit requests) get no handling of the program's own.
  return host::run_host(*started, {*context, std::move(builder.router), std::move(builder.setup_hook)});
}

}  // namespace corvala::app
