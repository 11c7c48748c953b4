/*
 * Binds each native command's name to its arguments, thread, context need and work. The dispatcher
 * finds the row by name, admits the call, then runs the work with a `CommandCall`. The work
 * functions read their arguments by key, call into the backend, lifecycle, exports or update code
 * and turn the outcome into an answer. An empty `Answer` makes the dispatcher send nothing.
 */
#include "app/commands/native_commands.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "app/commands/command_answers.h"
#include "app/context/native_state.h"
#include "backend/native_response.h"
#include "backend/request_gate.h"
#include "export/print_result.h"
#include "export/save_export.h"
#include "lifecycle/deletion_request.h"
#include "lifecycle/deletion_status.h"
#include "lifecycle/lifecycle_state.h"
#include "lifecycle/retired_commands.h"
#include "lifecycle/unknown_outcome.h"
#include "update/update_check.h"
#include "update/update_install.h"

namespace corvala::app {
namespace {

using Answer = std::optional<CommandAnswer>;
using ordered_json = nlohmann::ordered_json;

constexpr ArgumentSpec window{"window", ArgumentKind::window};
constexpr ArgumentSpec app{"app", ArgumentKind::app};
constexpr ArgumentSpec state{"state", ArgumentKind::state};

// The keys given to these helpers in the table must match the strings that the work functions pass
// to `call.arguments`; the compiler cannot check that.
constexpr ArgumentSpec text(std::string_view key) { return {key, ArgumentKind::text}; }
constexpr ArgumentSpec boolean(std::string_view key) { return {key, ArgumentKind::boolean}; }

CommandAnswer failure(std::string text) { return std::unexpected(std::move(text)); }

// The work's value written as the command's JSON answer, or the work's failure text.
template <typename T>
CommandAnswer answer_from(std::expected<T, std::string> result) {
  if (!result) return failure(std::move(result.error()));
  // This can still end as a failure: `json_answer` catches the exception thrown when a value
  // cannot be serialised, for example a string that is not valid UTF-8.
  return json_answer(*result);
}

// Copies the body out, because the arguments belong to the dispatcher's stack frame while the
// request may be answered after that frame is gone.
std::optional<nlohmann::json> optional_body(const CommandArguments& arguments, std::string_view key) {
  if (const auto* body = arguments.optional_json(key)) return *body;
  return std::nullopt;
}

// The request gate bound to the call's context, which it keeps alive.
exports::RequestGate request_gate_of(std::shared_ptr<NativeContext> context) {
  return [context = std::move(context)](const std::string& path, const std::string& method,
                                        const std::optional<nlohmann::json>& body) {
    return backend::request_gate(gate_context_of(*context), path, method, body);
  };
}

// Inline commands.

Answer device(const CommandCall& call) {
  // A failed set-up is refused before this runs, since the row requires the context; a missing
  // identity is a separate failure with its own text.
  auto identity = device_identity_of(*call.context);
  if (!identity) return failure(std::string(no_device_identity_text));
  return json_answer(ordered_json{{"platform", identity->platform}, {"deviceId", identity->deviceId}});
}

Answer app_version(const CommandCall& call) { return json_answer(call.services.app.version); }

// Runs inline on the main thread, so the page can ask for progress while native_install_update
// occupies a worker.
Answer update_progress(const CommandCall& call) {
  return json_answer(update::update_progress_to_json(call.services.update_progress()));
}

Answer restart_after_repair(const CommandCall& call) {
  // On success the process is ending and the call stays unanswered; the new process loads the page.
  if (auto restarted = call.services.app.restart(); !restarted) return failure(std::move(restarted.error()));
  return std::nullopt;
}

// Service session and request gateway.

// Answers later: while the request is on the wire it holds no worker that other commands need.
Answer request(const CommandCall& call) {
  const auto& arguments = call.arguments;
  // The callback copies `respond`, since `call` only refers to objects in the dispatcher's frame,
  // which may be gone when the reply comes. It also holds the context without reading it, so that
  // the native context lives until then.
  backend::start_native_request(
      gate_context_of(*call.context), arguments.text("path"), arguments.text("method"),
      optional_body(arguments, "body"), call.run_task,
      [context = call.context, respond = call.respond](std::expected<backend::NativeResponse, std::string> reply) {
        if (!reply) return respond(failure(std::move(reply.error())));
        respond(std::move(*reply));
      });
  // Empty here means "later": the callback settles the call, and a value returned as well would
  // answer it a second time.
  return std::nullopt;
}

// Account lifecycle.

Answer lifecycle_state(const CommandCall& call) {
  return lifecycle::native_lifecycle_state(lifecycle_context_of(*call.context));
}

Answer request_deletion(const CommandCall& call) {
  return lifecycle::native_request_deletion(lifecycle_context_of(*call.context), call.arguments.text("currentPassword"),
                                            call.arguments.boolean("confirmed"));
}

Answer deletion_status(const CommandCall& call) {
  return lifecycle::native_deletion_status(lifecycle_context_of(*call.context));
}

Answer resolve_unknown(const CommandCall& call) {
  return lifecycle::native_resolve_unknown(lifecycle_context_of(*call.context), call.arguments.text("kind"));
}

Answer retired_recovery(const CommandCall&) { return lifecycle::retired_recovery_answer(); }

Answer repair_device(const CommandCall&) { return failure(lifecycle::repair_device_failure()); }

// Result export and printing.

Answer save_file(const CommandCall& call) {
  return answer_from(exports::native_save_file(call.arguments.text("format"), call.arguments.bytes("bytes"),
                                               call.arguments.optional_u32("part"),
                                               call.services.host.choose_save_location));
}

Answer share_result(const CommandCall&) {
  if (auto shared = exports::native_share_result(); !shared) return failure(std::move(shared.error()));
  // JSON null is a real answer that settles the page's call, unlike an empty `Answer`, which sends
  // nothing.
  return json_answer(nullptr);
}

Answer print_result(const CommandCall& call) {
  const auto& context = call.context;
  const HostOperations& host = call.services.host;
  // The hold is loaded at each call of its function, not when the road is built, so a change made
  // during printing is seen. Reading the current address from this worker waits for the main
  // thread, and gives nothing once the main loop has dropped the work.
  exports::PrintRoad road{
      .request_gate = request_gate_of(context),
      .lifecycle_hold = [client = context->client] { return client->lifecycle_hold.load(); },
      .request_print_dialog = host.request_print_dialog,
      .current_address = call.window.current_address,
      .choose_save_location = host.choose_save_location,
      .start_pdf_job = host.start_pdf_job,
      .install_data_dir = context->platform_services->install_dir,
  };
  // An absent `systemDialog` counts as false and selects the PDF file; only an explicit true
  // selects the system dialog.
  const bool system_dialog = call.arguments.optional_boolean("systemDialog").value_or(false);
  return answer_from(
      exports::native_print_result(road, call.arguments.text("taskId"),
                                   system_dialog ? exports::PrintWith::system_dialog : exports::PrintWith::pdf_file));
}

// Updates.

Answer check_update(const CommandCall& call) {
  auto info = update::native_check_update(call.services.updater, call.services.app.version);
  if (!info) return failure(std::move(info.error()));
  return json_answer(update::update_info_to_json(*info));
}

Answer install_update(const CommandCall& call) {
  const CommandServices& services = call.services;
  // `temp_directory_path` throws when there is no usable temporary folder. The dispatcher catches
  // that and answers with `command_failed_text`, before the installation has begun.
  const update::InstallEnvironment environment{
      .current_version = services.app.version,
      .current_arguments = services.arguments,
      .temp_folder = std::filesystem::temp_directory_path(),
      // At once, on this thread: the update lock stays taken until the process is gone.
      .end_process = [end = services.host.end_process] { end(0); },
  };
  auto installed = update::native_install_update(services.updater, environment);
  if (!installed) return failure(std::move(installed.error()));
  return std::nullopt;  // the installer runs and this process is ending: nothing to answer
}

// Each row gives name, thread, arguments, context use and work, in that order. Work that reads
// `call.context` must be marked `required`, because the dispatcher otherwise leaves the pointer
// null. Work marked `main_thread` holds up the main thread until it returns. The retired commands
// still pass the argument, window and set-up checks before they give their answer.
NativeCommandTable build_table() {
  using enum RunsOn;
  using enum ContextUse;
  return {
      {"native_request",
       task,
       {window, state, text("path"), text("method"), {"body", ArgumentKind::optional_json}},
       required,
       request},
      {"native_device", main_thread, {window, state}, required, device},
      {"native_app_version", main_thread, {window, app}, none, app_version},
      {"native_update_progress", main_thread, {window}, none, update_progress},
      {"native_restart_after_repair", main_thread, {window, app}, none, restart_after_repair},
      {"native_lifecycle_state", task, {window, state}, required, lifecycle_state},
      {"native_request_deletion",
       task,
       {window, state, text("currentPassword"), boolean("confirmed")},
       required,
       request_deletion},
      {"native_deletion_status", task, {window, state}, required, deletion_status},
      {"native_resolve_unknown", task, {window, state, text("kind")}, required, resolve_unknown},
      // Device recovery is retired: these five answer the same way.
      {"native_request_recovery",
       task,
       {window, state, text("username"), text("password")},
       required,
       retired_recovery},
      {"native_register_recovery", task, {window, state}, required, retired_recovery},
      {"native_verify_original",
       task,
       {window, state, text("username"), text("password"), boolean("confirmed")},
       required,
       retired_recovery},
      {"native_recovery_status", task, {window, state}, required, retired_recovery},
      {"native_complete_recovery", task, {window, state, text("password")}, required, retired_recovery},
      {"native_repair_device", task, {window}, none, repair_device},
      {"native_save_file",
       task,
       {window,
        app,
        text("format"),
        {"bytes", ArgumentKind::bytes, exports::max_export_bytes},
        {"part", ArgumentKind::optional_u32}},
       none,
       save_file},
      // Declares the state but never reads it: it refuses the same way after a failed set-up.
      {"native_share_result", task, {window, app, state, text("taskId")}, none, share_result},
      {"native_print_result",
       task,
       {window, app, state, text("taskId"), {"systemDialog", ArgumentKind::optional_boolean}},
       required,
       print_result},
      {"native_check_update", task, {window, app}, none, check_update},
      {"native_install_update",
       task,
       {window, app, {"resumeAfterPermission", ArgumentKind::optional_boolean}},
       none,
       install_update},
  };
}

}  // namespace

const NativeCommandTable& native_command_table() {
  // Built on the first call, and only once even if several threads arrive together. It is not
  // changed afterwards, so pointers into it stay valid while the program runs.
  static const NativeCommandTable table = build_table();
  return table;
}

const NativeCommandSpec* find_native_command(std::span<const NativeCommandSpec> table, std::string_view name) {
  // The length test spares the scan for names that cannot match: "native_print" has 12 characters,
  // below the minimum of 13. A new row whose name falls outside the bounds would never be found
  // unless the constants in the header change too.
  if (name.size() < shortest_native_name || name.size() > longest_native_name) return nullptr;
  for (const auto& command : table) {
    // The pointer leads into the caller's table, which must stay alive and unmodified while it is
    // used; the dispatcher passes it on to a worker task.
    if (command.name == name) return &command;
  }
  return nullptr;
}

const NativeCommandSpec* find_native_command(std::string_view name) {
  return find_native_command(native_command_table(), name);
}

}  // namespace corvala::app
