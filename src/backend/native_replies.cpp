/*
 * Builds the answers the native core gives itself, such as for a refused request or a pending
 * local clean-up. The functions hand a status and a JSON value to native_json_response, whose
 * writer sorts object keys, so the member order written here does not affect the body. They keep
 * no state.
 */
#include "backend/native_replies.h"

namespace corvala::backend {

using nlohmann::json;

NativeResponse binding_retired_reply() {
  return native_json_response(410, json{{"error", "设备绑定与换绑恢复已停用，请使用手机号和密码登录。"},
                                        {"code", reply_code::binding_retired}});
}

NativeResponse lifecycle_error_reply(std::string_view code, std::string_view message, Outcome outcome) {
  return native_json_response(
      503, json{{"error", message}, {"code", code}, {"outcomeUnknown", outcome == Outcome::unknown}});
}

NativeResponse json_reply(const json& value) { return native_json_response(200, value); }

NativeResponse session_changed_reply() {
  return native_json_response(
      409, json{{"error", "操作期间登录状态已改变，旧响应已停止显示。已提交的操作请重新登录后查看记录。"}});
}

NativeResponse lifecycle_required_reply() {
  return native_json_response(
      403, json{{"error", "请通过账号安全入口核对或完成当前安全操作。"}, {"code", reply_code::lifecycle_required}});
}

// The forwarder picks this only while the session generation still equals the one taken after the
// local state was cleared; otherwise it answers session_changed_reply.
NativeResponse logout_unconfirmed_reply() {
  return native_json_response(
      401, json{{"error", "已清除此设备的登录状态。网络未能确认服务端退出，请连接网络后重新登录。"}});
}

NativeResponse outcome_unknown_reply() {
  return lifecycle_error_reply(reply_code::outcome_unknown, reply_text::outcome_unknown, Outcome::unknown);
}

// Built directly because lifecycle_error_reply has no place for deletionConfirmed.
NativeResponse local_cleanup_pending_reply() {
  return native_json_response(503, json{{"error", reply_text::local_cleanup_pending},
                                        {"code", reply_code::local_cleanup_pending},
                                        {"outcomeUnknown", false},
                                        {"deletionConfirmed", true}});
}

NativeResponse local_cache_cleanup_pending_reply() {
  NativeResponse reply = lifecycle_error_reply(reply_code::local_cache_cleanup_pending,
                                               reply_text::local_cache_cleanup_pending, Outcome::known);
  // The body is already serialized and carries no status, so replacing the helper's 503 leaves it
  // consistent.
  reply.status = 401;
  return reply;
}

}  // namespace corvala::backend
