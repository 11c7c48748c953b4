#pragma once
// The replies the native core answers in the service's place, with their codes and texts.

#include "backend/native_response.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace corvala::backend {

// Machine codes written into a body's "code".
namespace reply_code {
inline constexpr std::string_view lifecycle_required = "NATIVE_LIFECYCLE_REQUIRED";
inline constexpr std::string_view session_unverified = "NATIVE_SESSION_UNVERIFIED";
inline constexpr std::string_view session_changed = "NATIVE_SESSION_CHANGED";
inline constexpr std::string_view storage_unavailable = "NATIVE_STORAGE_UNAVAILABLE";
inline constexpr std::string_view outcome_unknown = "OUTCOME_UNKNOWN";
inline constexpr std::string_view binding_retired = "DEVICE_BINDING_RETIRED";
inline constexpr std::string_view invalid_input = "INVALID_INPUT";
inline constexpr std::string_view device_recovery_pending = "DEVICE_RECOVERY_PENDING";
inline constexpr std::string_view operation_not_found = "NATIVE_OPERATION_NOT_FOUND";
inline constexpr std::string_view local_cleanup_pending = "LOCAL_CLEANUP_PENDING";
inline constexpr std::string_view local_cache_cleanup_pending = "LOCAL_CACHE_CLEANUP_PENDING";
}  // namespace reply_code

// The messages that go with the codes above, where the message is fixed.
namespace reply_text {
inline constexpr std::string_view gate_lifecycle_required = "请先通过账号安全入口核对本机状态。";
inline constexpr std::string_view session_unverified = "网络尚未核验账号状态，请先重新连接并核验。";
inline constexpr std::string_view session_changed = "会话已切换或账号归属未安全保存，请重新核对。";
inline constexpr std::string_view storage_unavailable = "系统安全存储尚未完成，请解锁设备后重试；本次未发送操作。";
inline constexpr std::string_view outcome_unknown = "操作结果尚未确认，请查询原申请；不要重复确认。";
inline constexpr std::string_view device_recovery_pending = "请先查询当前安全申请。";
inline constexpr std::string_view operation_not_found = "本机没有可核对的原申请凭据，不能推定服务端未受理。";
inline constexpr std::string_view local_cleanup_pending =
    "注销已确认，账号访问已停止；本机清理尚未完成，请重试查询原回执。";
inline constexpr std::string_view local_cache_cleanup_pending = "登录状态已失效，本机业务缓存清理待重试。";
}  // namespace reply_text

// 410 {"code":"DEVICE_BINDING_RETIRED","error":...}
NativeResponse binding_retired_reply();

// Whether the service may have carried out the operation although no answer says so.
enum class Outcome { known, unknown };

// 503 {"code":code,"error":message,"outcomeUnknown":outcome == Outcome::unknown}
NativeResponse lifecycle_error_reply(std::string_view code, std::string_view message, Outcome outcome);

// 200 with the value written compactly, object keys sorted.
NativeResponse json_reply(const nlohmann::json& value);

// 409 {"error":...}: the login state changed while the request was on its way.
NativeResponse session_changed_reply();

// 403 {"code":"NATIVE_LIFECYCLE_REQUIRED","error":...}: refused by the forwarder or the lifecycle transport.
NativeResponse lifecycle_required_reply();

// 401 {"error":...}: signed out here, the service's confirmation missing.
NativeResponse logout_unconfirmed_reply();

// 503 OUTCOME_UNKNOWN with "outcomeUnknown" true.
NativeResponse outcome_unknown_reply();

// 503 LOCAL_CLEANUP_PENDING with "deletionConfirmed" true: the deletion is confirmed, the local
// clean-up still due.
NativeResponse local_cleanup_pending_reply();

// 401 LOCAL_CACHE_CLEANUP_PENDING: the session is gone and the local clean-up after it failed.
NativeResponse local_cache_cleanup_pending_reply();

}  // namespace corvala::backend
