#include "app/commands/native_dispatcher.h"

#include <exception>
#include <utility>

#include "app/commands/command_arguments.h"
#include "app/commands/window_guard.h"
#include "common/try.h"

namespace corvala::app {
namespace {

CommandAnswer failure(std::string text) { return std::unexpected(std::move(text)); }

// The window as a spawned command's work sees it: its address is read on the main thread, which the
// worker waits for.
WindowHandle window_for_worker(const WindowHandle& window, const PostToMain& post) {
  return {window.label, [post, read = window.current_address]() -> std::optional<std::string> {
            if (!read) return std::nullopt;
            auto address = call_on_main<std::optional<std::string>>(post, read);
            return address ? *address : std::nullopt;
          }};
}

// The steps every command shares, in their order: the arguments, the window guard, the set-up check.
// Returns the arguments and the context (when the command uses one), or the call's failure.
struct Admitted {
  CommandArguments arguments;
  std::shared_ptr<NativeContext> context;
};

std::expected<Admitted, std::string> admit(const NativeCommandSpec& command, const CommandInvocation& invocation,
                                           const WindowHandle& window, const NativeState* state) {
  Admitted admitted{CORVALA_TRY(extract_arguments(command, invocation.arguments,
                                                  state != nullptr ? ManagedState::registered : ManagedState::absent)),
                    nullptr};
  CORVALA_TRY(ensure_trusted_window(window));
  if (command.context == ContextUse::required) {
    if (!state->has_value()) return std::unexpected(state->error());
    admitted.context = **state;
  }
  return admitted;
}

// Runs the rest of a command's work as a task; a step that throws still settles the call.
TaskRunner settling_runner(const TaskRunner& run_task, const CommandResponder& respond) {
  return [run_task, respond](std::function<void()> step) {
    run_task([step = std::move(step), respond] {
      try {
        step();
      } catch (const std::exception&) {
        respond(failure(std::string(command_failed_text)));
      }
    });
  };
}

}  // namespace

CommandAnswer json_answer(const nlohmann::ordered_json& value) {
  try {
    return JsonText{value.dump()};
  } catch (const nlohmann::json::exception& error) {
    return failure(error.what());
  }
}

NativeCommandDispatcher::NativeCommandDispatcher(DispatcherServices services) : services_(std::move(services)) {}

void NativeCommandDispatcher::manage_state(NativeState state) {
  std::shared_ptr<const NativeState> expected_empty;
  state_.compare_exchange_strong(expected_empty, std::make_shared<const NativeState>(std::move(state)));
}

std::shared_ptr<const NativeState> NativeCommandDispatcher::managed_state() const { return state_.load(); }

bool NativeCommandDispatcher::dispatch_native_command(CommandInvocation& invocation, CommandResponder& respond) {
  const NativeCommandSpec* command = find_native_command(services_.commands, invocation.name);
  if (command == nullptr) return false;
  if (command->runs_on == RunsOn::main_thread) {
    run_inline(*command, invocation, respond);
  } else {
    // The window guard of a spawned command checks the address the call arrived from, read here: a
    // worker that asked the main thread for it would cost every call two more thread wake-ups.
    std::optional<std::string> arrival_address =
        invocation.window.current_address ? invocation.window.current_address() : std::nullopt;
    services_.run_task([this, command, invocation = std::move(invocation), arrival_address = std::move(arrival_address),
                        respond = std::move(respond)] { run_spawned(*command, invocation, arrival_address, respond); });
  }
  return true;
}

void NativeCommandDispatcher::run_inline(const NativeCommandSpec& command, const CommandInvocation& invocation,
                                         const CommandResponder& respond) const {
  const auto state = managed_state();
  auto admitted = admit(command, invocation, invocation.window, state.get());
  if (!admitted) return respond(failure(std::move(admitted.error())));
  const TaskRunner run_task = settling_runner(services_.run_task, respond);
  auto answer = command.work(CommandCall{admitted->arguments, invocation.window, std::move(admitted->context),
                                         services_.services, respond, run_task});
  if (answer) respond(std::move(*answer));
}

void NativeCommandDispatcher::run_spawned(const NativeCommandSpec& command, const CommandInvocation& invocation,
                                          const std::optional<std::string>& arrival_address,
                                          const CommandResponder& respond) const {
  const auto state = managed_state();
  const WindowHandle arrived_from{invocation.window.label, [&arrival_address] { return arrival_address; }};
  auto admitted = admit(command, invocation, arrived_from, state.get());
  if (!admitted) return respond(failure(std::move(admitted.error())));

  if (!command.work) return respond(failure(std::string(command_unavailable_text)));
  const TaskRunner run_task = settling_runner(services_.run_task, respond);
  const WindowHandle window = window_for_worker(invocation.window, services_.post_to_main);
  std::optional<CommandAnswer> answer;
  try {
    answer = command.work(
        CommandCall{admitted->arguments, window, std::move(admitted->context), services_.services, respond, run_task});
  } catch (const std::exception&) {
    // Work reports failures as values; an exception that escapes must still settle the page's call.
    answer = failure(std::string(command_failed_text));
  }
  if (answer) respond(std::move(*answer));
}

}  // namespace corvala::app
