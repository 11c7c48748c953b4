/*
 * Builds the export address from a task identifier, sends one GET through the gate and tests the
 * reply's status, media type, size and encoding in that order, so the first failed test picks the
 * message returned.
 */
#include "export/result_text_confirmation.h"

#include "common/try.h"
#include "common/utf8.h"
#include "common/uuid.h"

#include <cstddef>
#include <string_view>

namespace corvala::exports {

namespace {

constexpr std::size_t max_text_bytes = 262'144;

}  // namespace

std::expected<std::string, std::string> export_text_path(const std::string& task_id) {
  // The URN form is accepted with its prefix in lower case only.
  if (task_id.size() == 45 && !task_id.starts_with("urn:uuid:")) return std::unexpected(task_id_invalid_text);
  // Length 45 is the nine characters of "urn:uuid:" plus the 36 of the hyphenated form. The path
  // is built from the parsed value, so none of the caller's own text reaches the query string.
  const auto uuid = common::parse_uuid(task_id);
  if (!uuid) return std::unexpected(task_id_invalid_text);
  return "/api/export?id=" + common::format_uuid(*uuid) + "&format=txt";
}

std::expected<std::string, std::string> check_export_text_reply(const backend::NativeResponse& reply) {
  constexpr const char* not_shareable = "成果暂不可分享，请重新打开成果或检查登录";
  if (reply.status != 200) return std::unexpected(not_shareable);
  const std::string_view content_type(reply.contentType);
  // Without a ';' the search gives npos and substr keeps the whole string, so "text/plain" and
  // "text/plain; charset=utf-8" both pass.
  if (content_type.substr(0, content_type.find(';')) != "text/plain") return std::unexpected(not_shareable);
  if (reply.bytes.empty() || reply.bytes.size() > max_text_bytes) {
    return std::unexpected("内容过长或为空，请使用Word导出");
  }
  if (!common::is_valid_utf8(reply.bytes)) return std::unexpected("成果文字格式无效");
  return reply.bytes;
}

std::expected<void, std::string> confirm_result_text(const RequestGate& request_gate, const std::string& task_id) {
  const auto path = export_text_path(task_id);
  if (!path) return std::unexpected(path.error());
  const auto reply = request_gate(*path, "GET", std::nullopt);
  if (!reply) return std::unexpected(reply.error());
  CORVALA_TRY(check_export_text_reply(*reply));
  return {};
}

}  // namespace corvala::exports
