#pragma once
// The 20 native commands, each written once: its name, its arguments in the order they are read,
// where it runs, whether it uses the native context, and its work.

#include <span>
#include <string_view>
#include <vector>

#include "app/commands/command_arguments.h"
#include "app/commands/command_work.h"

namespace corvala::app {

enum class RunsOn { main_thread, task };

// Whether the command works on the native context, and so fails with the set-up failure text (after
// the window guard) when the set-up failed.
enum class ContextUse { none, required };

struct NativeCommandSpec {
  std::string_view name;
  RunsOn runs_on;
  std::vector<ArgumentSpec> arguments;
  ContextUse context;
  // Empty when the work is not part of this build: the call then fails with the unavailable text.
  CommandWork work;
};

using NativeCommandTable = std::vector<NativeCommandSpec>;

inline constexpr std::size_t shortest_native_name = 13;  // native_device
inline constexpr std::size_t longest_native_name = 27;   // native_restart_after_repair

const NativeCommandTable& native_command_table();

// Exact, case-sensitive match of the whole name; nothing for any other name.
const NativeCommandSpec* find_native_command(std::span<const NativeCommandSpec> table, std::string_view name);
const NativeCommandSpec* find_native_command(std::string_view name);

}  // namespace corvala::app
