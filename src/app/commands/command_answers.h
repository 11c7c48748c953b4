#pragma once
// The answers the command surface gives itself, whatever the command.

#include <string_view>

#include <nlohmann/json.hpp>

#include "app/commands/command_invocation.h"

namespace corvala::app {

// What `native_device` fails with when the installation has no device identity.
inline constexpr std::string_view no_device_identity_text = "当前系统仅供编译检查，登录请使用 Windows 或安卓安装版";

// The failure of a spawned command whose work is not part of this build.
inline constexpr std::string_view command_unavailable_text = "该功能暂不可用";

// The failure of a spawned command whose work stopped unexpectedly.
inline constexpr std::string_view command_failed_text = "操作未能完成，请稍后重试";

// The compact JSON text of a value, or the serialiser's failure text.
CommandAnswer json_answer(const nlohmann::ordered_json& value);

}  // namespace corvala::app
