#pragma once
// Before a result page is printed or saved as PDF, the service confirms through the request gate
// that the result exists for the signed-in account and that its text export can be read.

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/native_response.h"

namespace corvala::exports {

// The request gate bound to the native context: path, method, optional JSON body.
using RequestGate = std::function<std::expected<backend::NativeResponse, std::string>(
    const std::string& path, const std::string& method, const std::optional<nlohmann::json>& body)>;

inline constexpr const char* task_id_invalid_text = "成果记录无效";

// "/api/export?id=" + the canonical identifier + "&format=txt", for any of the four UUID text forms.
std::expected<std::string, std::string> export_text_path(const std::string& task_id);

// The reply's body as text once status, content type, size and encoding have passed.
std::expected<std::string, std::string> check_export_text_reply(const backend::NativeResponse& reply);

// One GET of the result's text export; the text itself is dropped.
std::expected<void, std::string> confirm_result_text(const RequestGate& request_gate, const std::string& task_id);

}  // namespace corvala::exports
