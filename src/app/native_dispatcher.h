#pragma once
// The one handler of the native commands: exact names, arguments by kind, the window guard, the
// set-up check, then the command's work inline on the main thread or as a task on a worker.

#include <atomic>
#include <functional>
#include <memory>

#include "app/command_body.h"
#include "app/command_invocation.h"
#include "app/main_thread.h"
#include "app/native_commands.h"
#include "app/native_state.h"
#include "update/update_progress.h"

namespace corvala::app {

struct DispatcherServices {
  AppHandle app;
  PostToMain post_to_main;
  // Runs a task on a worker thread; returns at once.
  std::function<void(std::function<void()>)> run_task;
  NativeCommandBodies bodies;
  std::function<update::UpdateProgress()> update_progress = update::snapshot_update_progress;
};

// What `native_device` fails with when the installation has no device identity.
inline constexpr std::string_view no_device_identity_text =
    "当前系统仅供编译检查，登录请使用 Windows 或安卓安装版";

// The failure of a spawned command whose body is not part of this build.
inline constexpr std::string_view command_unavailable_text = "该功能暂不可用";

// The failure of a spawned command whose work stopped unexpectedly.
inline constexpr std::string_view command_failed_text = "操作未能完成，请稍后重试";

class NativeCommandDispatcher {
 public:
  explicit NativeCommandDispatcher(DispatcherServices services);

  // Registers the managed state; like any managed state, the first value registered stays.
  void manage_state(NativeState state);

  // Main thread. False, leaving both arguments untouched, when the name is not a native command. True
  // otherwise, with both taken over: an inline command has answered on return (or the process is
  // restarting), a spawned one answers later from its task.
  bool dispatch_native_command(CommandInvocation& invocation, CommandResponder& respond);

 private:
  std::shared_ptr<const NativeState> managed_state() const;
  void run_inline(const NativeCommandSpec& command, const CommandInvocation& invocation,
                  const CommandResponder& respond) const;
  void run_spawned(const NativeCommandSpec& command, const CommandInvocation& invocation,
                   const CommandResponder& respond) const;

  DispatcherServices services_;
  std::atomic<std::shared_ptr<const NativeState>> state_;
};

// The compact JSON text of a value, or the serialiser's failure text.
CommandAnswer json_answer(const nlohmann::ordered_json& value);

}  // namespace corvala::app
