/*
 * Builds the table that maps the name of each spawned command to the function that does its work.
 * A body takes its arguments from the call, hands them to the subsystem that owns the operation
 * and turns the result into a JSON answer or a failure text. The closures copy what they need from
 * the services when the table is built, while the context arrives with each call.
 */
#include "app/native_command_bodies.h"

#include <filesystem>

#include "app/native_dispatcher.h"
#include "app/native_state.h"
#include "backend/native_response.h"
#include "export/print_result.h"
#include "export/save_export.h"
#include "backend/request_gate.h"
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

CommandAnswer failure(std::string text) { return std::unexpected(std::move(text)); }

// Whatever the response reports inside, the page's call succeeds with it as JSON; failure() is
// what makes the call itself fail.
CommandAnswer response_answer(backend::NativeResponse response) {
  return JsonText{backend::serialize_native_response(std::move(response))};
}

// The text is JSON already and passes through unchanged; json_answer would encode it a second
// time, as a quoted string.
CommandAnswer answer_from(std::expected<std::string, std::string> json_text) {
  if (!json_text) return failure(std::move(json_text.error()));
  return JsonText{std::move(*json_text)};
}

std::optional<nlohmann::json> optional_body(const CommandArguments& arguments, std::string_view key) {
  if (const auto* body = arguments.optional_json(key)) return *body;
  return std::nullopt;
}

// The request gate bound to the call's context, which it keeps alive.
exports::RequestGate request_gate_of(std::shared_ptr<NativeContext> context) {
  return [context = std::move(context)](const std::string& path, const std::string& method,
                                        const std::optional<nlohmann::json>& body) {
    // The view is a reference to a field of the context, which is why the closure owns a share of
    // the context and not the view alone.
    return backend::request_gate(gate_context_of(*context), path, method, body);
  };
}

// Ignores its call, but the table still lists arguments for the retired commands, so a call has
// been through the full admission before it gets this fixed answer.
Answer retired_recovery(const CommandCall&) { return response_answer(lifecycle::retired_recovery_answer()); }

// Fails the call, unlike the retired commands, whose fixed response counts as a successful answer.
Answer repair_device(const CommandCall&) { return failure(lifecycle::repair_device_failure()); }

}  // namespace

// The names must match the table rows that run as a task; a row without a body is answered with
// command_unavailable_text. A body that reads call.context needs needs_native_context set in its
// row, because the pointer is null otherwise.
NativeCommandBodies native_command_bodies(const BodyServices& services) {
  NativeCommandBodies bodies;

  // Service session and request gateway.
  bodies["native_request"] = [](const CommandCall& call) -> Answer {
    const auto& arguments = call.arguments;
    return answer_from(backend::native_request(gate_context_of(*call.context), arguments.text("path"),
                                               arguments.text("method"), optional_body(arguments, "body")));
  };

  // Account lifecycle.
  bodies["native_lifecycle_state"] = [](const CommandCall& call) -> Answer {
    return response_answer(lifecycle::native_lifecycle_state(lifecycle_context_of(*call.context)));
  };
  bodies["native_request_deletion"] = [](const CommandCall& call) -> Answer {
    return response_answer(lifecycle::native_request_deletion(lifecycle_context_of(*call.context),
                                                              call.arguments.text("currentPassword"),
                                                              call.arguments.boolean("confirmed")));
  };
  bodies["native_deletion_status"] = [](const CommandCall& call) -> Answer {
    return response_answer(lifecycle::native_deletion_status(lifecycle_context_of(*call.context)));
  };
  bodies["native_resolve_unknown"] = [](const CommandCall& call) -> Answer {
    return response_answer(
        lifecycle::native_resolve_unknown(lifecycle_context_of(*call.context), call.arguments.text("kind")));
  };
  for (const char* retired : {"native_request_recovery", "native_register_recovery", "native_verify_original",
                              "native_recovery_status", "native_complete_recovery"}) {
    bodies[retired] = retired_recovery;
  }
  bodies["native_repair_device"] = repair_device;

  // Result export and printing.
  bodies["native_save_file"] = [choose = services.host.choose_save_location](const CommandCall& call) -> Answer {
    // choose waits for the user while the dialog shows on the main thread, so this body must stay
    // on a worker.
    auto saved = exports::native_save_file(call.arguments.text("format"), call.arguments.bytes("bytes"),
                                           call.arguments.optional_u32("part"), choose);
    if (!saved) return failure(std::move(saved.error()));
    return json_answer(*saved);
  };
  bodies["native_share_result"] = [](const CommandCall&) -> Answer {
    auto shared = exports::native_share_result();
    if (!shared) return failure(std::move(shared.error()));
    // Success carries no data, yet JSON null still settles the page's call; an empty Answer would
    // leave it open.
    return json_answer(nullptr);
  };
  bodies["native_print_result"] = [host = services.host](const CommandCall& call) -> Answer {
    // The road is put together per call because the context comes with the call. lifecycle_hold is
    // a function so that the flag is read when the print code asks, not frozen here, and it owns
    // its own share of the client. current_address is already the worker's version, which reads on
    // the main thread.
    const auto& context = call.context;
    exports::PrintRoad road{
        .request_gate = request_gate_of(context),
        .lifecycle_hold = [client = context->client] { return client->lifecycle_hold.load(); },
        .request_print_dialog = host.request_print_dialog,
        .current_address = call.window.current_address,
        .choose_save_location = host.choose_save_location,
        .start_pdf_job = host.start_pdf_job,
        .install_data_dir = context->platform_services->install_dir,
    };
    // A missing systemDialog counts as false.
    auto printed = exports::native_print_result(road, call.arguments.text("taskId"),
                                                call.arguments.optional_boolean("systemDialog").value_or(false));
    if (!printed) return failure(std::move(printed.error()));
    return json_answer(*printed);
  };

  // Updates.
  bodies["native_check_update"] = [updater = services.updater, version = services.version](const CommandCall&) -> Answer {
    auto info = update::native_check_update(updater, version);
    if (!info) return failure(std::move(info.error()));
    return json_answer(update::update_info_to_json(*info));
  };
  bodies["native_install_update"] = [services](const CommandCall&) -> Answer {
    // temp_directory_path can throw; the dispatcher catches that and answers with
    // command_failed_text. end_process is bound to the host's quit with code 0, so the main loop
    // ends and the program cleans up, where the host's own end_process would stop it at once.
    const update::InstallEnvironment environment{
        .current_version = services.version,
        .current_arguments = services.arguments,
        .temp_folder = std::filesystem::temp_directory_path(),
        .end_process = [quit = services.host.quit] { quit(0); },
    };
    auto installed = update::native_install_update(services.updater, environment);
    if (!installed) return failure(std::move(installed.error()));
    return std::nullopt;  // the installer runs and this process is ending: nothing to answer
  };
  return bodies;
}

}  // namespace corvala::app
