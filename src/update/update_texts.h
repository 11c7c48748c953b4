/*
 * Constants with the wording users see when an update check or installation does not go through.
 */
#pragma once
// The messages the update commands answer.

#include <string_view>

namespace corvala::update::texts {

inline constexpr std::string_view updater_unavailable = "更新服务未能初始化";
inline constexpr std::string_view server_unreachable = "暂时无法连接更新服务，请稍后重试";
inline constexpr std::string_view already_latest = "当前已经是最新版本";
inline constexpr std::string_view installation_running = "更新正在进行，请稍候";
// Also answered when the installer could not be written or started.
inline constexpr std::string_view package_failed = "更新包下载或签名校验失败，原版本未改动";

}  // namespace corvala::update::texts
