/*
 * Holds the fixed description of the native commands and looks them up by name. A row steers the
 * whole path of a call: the thread it runs on, the arguments extracted for it and whether it needs
 * a working context. The rows are built once and not changed afterwards, so spans and pointers
 * into them can be kept while the program runs.
 */
#include "app/native_commands.h"

#include <vector>

namespace corvala::app {
namespace {

constexpr ArgumentSpec window{"window", ArgumentKind::window};
constexpr ArgumentSpec app{"app", ArgumentKind::app};
// Rows that need the native context also list this argument. The dispatcher dereferences the
// managed state for such rows, so keep the two together.
constexpr ArgumentSpec state{"state", ArgumentKind::state};

// The spec keeps a view of the key, not a copy, so the key must outlive the table, as the string
// literals below do.
constexpr ArgumentSpec text(std::string_view key) { return {key, ArgumentKind::text}; }
constexpr ArgumentSpec boolean(std::string_view key) { return {key, ArgumentKind::boolean}; }

const std::vector<NativeCommandSpec>& table() {
  using enum RunsOn;
  // Built on first use; a second thread arriving meanwhile waits until the rows are complete.
  static const std::vector<NativeCommandSpec> commands{
      {"native_request", task,
       {window, state, text("path"), text("method"), {"body", ArgumentKind::optional_json}}, true},
      {"native_device", main_thread, {window, state}, true},
      {"native_app_version", main_thread, {window, app}, false},
      {"native_update_progress", main_thread, {window}, false},
      {"native_restart_after_repair", main_thread, {window, app}, false},
      {"native_lifecycle_state", task, {window, state}, true},
      {"native_request_deletion", task, {window, state, text("currentPassword"), boolean("confirmed")}, true},
      {"native_deletion_status", task, {window, state}, true},
      {"native_resolve_unknown", task, {window, state, text("kind")}, true},
      {"native_request_recovery", task, {window, state, text("username"), text("password")}, true},
      {"native_register_recovery", task, {window, state}, true},
      {"native_verify_original", task,
       {window, state, text("username"), text("password"), boolean("confirmed")}, true},
      {"native_recovery_status", task, {window, state}, true},
      {"native_complete_recovery", task, {window, state, text("password")}, true},
      {"native_repair_device", task, {window}, false},
      {"native_save_file", task,
       {window, app, text("format"), {"bytes", ArgumentKind::byte_array}, {"part", ArgumentKind::optional_u32}},
       false},
      // Declares the state but never reads it: it refuses the same way after a failed set-up.
      {"native_share_result", task, {window, app, state, text("taskId")}, false},
      {"native_print_result", task,
       {window, app, state, text("taskId"), {"systemDialog", ArgumentKind::optional_boolean}}, true},
      {"native_check_update", task, {window, app}, false},
      {"native_install_update", task,
       {window, app, {"resumeAfterPermission", ArgumentKind::optional_boolean}}, false},
  };
  return commands;
}

}  // namespace

std::span<const NativeCommandSpec> native_command_table() { return table(); }

const NativeCommandSpec* find_native_command(std::string_view name) {
  // Turns most foreign names away before the search: "native_print" has 12 characters and stops
  // here, while "native_Device" has 13 and fails only at the comparison. A new command outside 13
  // to 27 characters needs the bounds changed too, or it is never found.
  if (name.size() < shortest_native_name || name.size() > longest_native_name) return nullptr;
  for (const auto& command : table()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace corvala::app
