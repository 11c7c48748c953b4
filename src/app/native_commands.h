#pragma once
// The 20 native commands: names, arguments in the order they are read, and where each runs.

#include <span>
#include <string_view>
#include <vector>

namespace corvala::app {

enum class ArgumentKind {
  // Supplied by the command surface, never read from the argument object.
  window,
  app,
  state,
  // Read from the argument object by key.
  text,
  boolean,
  optional_boolean,
  optional_u32,
  byte_array,
  optional_json,
};

struct ArgumentSpec {
  std::string_view key;
  ArgumentKind kind;
};

enum class RunsOn { main_thread, task };

struct NativeCommandSpec {
  std::string_view name;
  RunsOn runs_on;
  std::vector<ArgumentSpec> arguments;
  // Whether the command fails with the set-up failure text (after the window guard) when set-up failed.
  bool needs_native_context;
};

inline constexpr std::size_t shortest_native_name = 13;  // native_device
inline constexpr std::size_t longest_native_name = 27;   // native_restart_after_repair

std::span<const NativeCommandSpec> native_command_table();

// Exact, case-sensitive match of the whole name; nothing for any other name.
const NativeCommandSpec* find_native_command(std::string_view name);

}  // namespace corvala::app
