/*
 * Takes a named call from the page, admits it and settles it with an answer, except where the
 * process is about to end. Main-thread commands run inline on the calling thread; the others move
 * into a task together with their responder and find their body by name. Both roads share one
 * admission. The managed state is published once through an atomic pointer, and a call works on
 * the snapshot it loaded at its start.
 */
#include "app/native_dispatcher.h"

#include <exception>
#include <utility>

#include "app/command_arguments.h"
#include "app/native_commands.h"
#include "app/window_guard.h"

namespace corvala::app {
namespace {

using ordered_json = nlohmann::ordered_json;

CommandAnswer failure(std::string text) { return std::unexpected(std::move(text)); }

// The window as a worker sees it: its address is read on the main thread, which the worker waits for.
WindowHandle window_for_worker(const WindowHandle& window, const PostToMain& post) {
  return {window.label, [post, read = window.current_address]() -> std::optional<std::string> {
            if (!read) return std::nullopt;
            // call_on_main wraps the result in an optional of its own; an empty wrapper and an
            // empty address both come out as no address.
            auto address = call_on_main<std::optional<std::string>>(post, read);
            return address ? *address : std::nullopt;
          }};
}

// The steps every command shares, in their order: the arguments, the window guard, the set-up check.
// Returns the arguments and the context (when the command needs one), or the call's failure.
struct Admitted {
  CommandArguments arguments;
  std::shared_ptr<NativeContext> context;
};

// The order decides which failure is reported: a call with bad arguments from the wrong window
// gets the argument error, and both come before a failed set-up. state is null until manage_state
// has run, and the extraction is told so.
std::expected<Admitted, std::string> admit(const NativeCommandSpec& command, const CommandInvocation& invocation,
                                           const WindowHandle& window, const NativeState* state) {
  auto arguments = extract_arguments(command, invocation.arguments, state != nullptr);
  if (!arguments) return std::unexpected(std::move(arguments.error()));
  if (auto trusted = ensure_trusted_window(window); !trusted) return std::unexpected(std::move(trusted.error()));
  Admitted admitted{std::move(*arguments), nullptr};
  if (command.needs_native_context) {
    // There is no null check here: a row that needs the context must also list a state argument,
    // so that extraction refuses the call while no state is managed.
    if (!state->has_value()) return std::unexpected(state->error());
    // The first star reaches the expected behind the pointer, the second its shared_ptr; the copy
    // keeps the context alive for the call.
    admitted.context = **state;
  }
  return admitted;
}

}  // namespace

// dump throws on a string that is not valid UTF-8; the call then fails with the library's message
// instead of the exception reaching the caller.
CommandAnswer json_answer(const ordered_json& value) {
  try {
    return JsonText{value.dump()};
  } catch (const nlohmann::json::exception& error) {
    return failure(error.what());
  }
}

NativeCommandDispatcher::NativeCommandDispatcher(DispatcherServices services) : services_(std::move(services)) {}

// The exchange succeeds only while the pointer is still null, so the first state stays and a later
// one is dropped.
void NativeCommandDispatcher::manage_state(NativeState state) {
  std::shared_ptr<const NativeState> expected_empty;
  state_.compare_exchange_strong(expected_empty, std::make_shared<const NativeState>(std::move(state)));
}

std::shared_ptr<const NativeState> NativeCommandDispatcher::managed_state() const { return state_.load(); }

// False means the name is not a native command; both parameters are then untouched and the caller
// can still handle the call. For a task command both have been moved from on return.
bool NativeCommandDispatcher::dispatch_native_command(CommandInvocation& invocation, CommandResponder& respond) {
  const NativeCommandSpec* command = find_native_command(invocation.name);
  if (command == nullptr) return false;
  if (command->runs_on == RunsOn::main_thread) {
    run_inline(*command, invocation, respond);
  } else {
    // command points into the static table and outlives the task. The dispatcher is captured as a
    // bare pointer, so it must outlive the tasks it starts.
    services_.run_task([this, command, invocation = std::move(invocation), respond = std::move(respond)] {
      run_spawned(*command, invocation, respond);
    });
  }
  return true;
}

// Uses the window as given, without the worker's wrapper: waiting here for a posted read would
// block the very thread that has to run it. Each main_thread row needs a branch below, or its call
// gets no answer.
void NativeCommandDispatcher::run_inline(const NativeCommandSpec& command, const CommandInvocation& invocation,
                                         const CommandResponder& respond) const {
  const auto state = managed_state();
  auto admitted = admit(command, invocation, invocation.window, state.get());
  if (!admitted) return respond(failure(std::move(admitted.error())));

  const std::string_view name = command.name;
  if (name == "native_device") {
    // Can be empty although admission passed: when the device identifier cannot be prepared, the
    // set-up still yields a context, only a restricted one.
    auto identity = device_identity_of(*admitted->context);
    if (!identity) return respond(failure(std::string(no_device_identity_text)));
    respond(json_answer(ordered_json{{"platform", identity->platform}, {"deviceId", identity->deviceId}}));
  } else if (name == "native_app_version") {
    respond(json_answer(services_.app.version));
  } else if (name == "native_update_progress") {
    respond(json_answer(update::update_progress_to_json(services_.update_progress())));
  } else if (name == "native_restart_after_repair") {
    // On success the process is ending and the call stays unanswered; the new process loads the page.
    if (auto restarted = services_.app.restart(); !restarted) respond(failure(std::move(restarted.error())));
  }
}

void NativeCommandDispatcher::run_spawned(const NativeCommandSpec& command, const CommandInvocation& invocation,
                                          const CommandResponder& respond) const {
  const auto state = managed_state();
  const WindowHandle window = window_for_worker(invocation.window, services_.post_to_main);
  auto admitted = admit(command, invocation, window, state.get());
  if (!admitted) return respond(failure(std::move(admitted.error())));

  // Table and bodies are filled separately, so a known command may have no entry or an empty
  // function.
  auto body = services_.bodies.find(command.name);
  if (body == services_.bodies.end() || !body->second) return respond(failure(std::string(command_unavailable_text)));
  std::optional<CommandAnswer> answer;
  try {
    answer = body->second(CommandCall{admitted->arguments, window, std::move(admitted->context), services_.app});
  } catch (const std::exception&) {
    // Bodies report failures as values; one that escapes must still settle the page's call.
    answer = failure(std::string(command_failed_text));
  }
  // An empty answer is not sent, as when native_install_update has started the installer.
  if (answer) respond(std::move(*answer));
}

}  // namespace corvala::app
