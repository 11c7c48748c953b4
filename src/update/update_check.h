#pragma once
// native_check_update: whether a newer signed release is offered, and which.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "update/updater.h"

namespace corvala::update {

struct UpdateInfo {
  std::string currentVersion;
  std::optional<std::string> availableVersion;
  std::optional<std::string> notes;  // none when absent or only white space
  std::string platform = "windows";  // the platform word the interface and the service know this build by
};

// {"currentVersion", "availableVersion", "notes", "platform"} in that order.
nlohmann::ordered_json update_info_to_json(const UpdateInfo& info);

// The command's body, after the window guard. Fails with "更新服务未能初始化" or
// "暂时无法连接更新服务，请稍后重试". Keeps nothing: every call asks the server again.
std::expected<UpdateInfo, std::string> native_check_update(const UpdaterSettings& settings,
                                                           std::string_view current_version);

}  // namespace corvala::update
