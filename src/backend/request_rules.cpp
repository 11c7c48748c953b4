#include "backend/request_rules.h"

#include "backend/service_reply_normalizer.h"
#include "common/ascii_text.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <streambuf>

namespace corvala::backend {
namespace {

using nlohmann::json;

constexpr const char* sign_in_invalid = "登录请求无效";
constexpr const char* phone_missing = "请填写手机号和密码";
constexpr const char* phone_and_password_only = "请使用手机号和密码登录";
constexpr const char* no_device_identity = "当前系统仅供编译检查，登录请使用 Windows 或安卓安装版";
constexpr const char* body_not_serialisable = "请求格式无效";

// "1", a digit from 3 to 9, nine more digits; one leading "+86" is not part of the test.
bool is_mobile_number(std::string_view phone) {
  if (phone.starts_with("+86")) phone.remove_prefix(3);
  return phone.size() == 11 && phone[0] == '1' && phone[1] >= '3' && phone[1] <= '9' &&
         std::ranges::all_of(phone, common::is_ascii_digit);
}

}  // namespace

bool names_lifecycle_endpoint(std::string_view path) {
  std::string folded;
  folded.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !folded.empty() && folded.back() == '/') continue;
    folded += common::ascii_lower(c);
  }
  while (folded.size() > 1 && folded.back() == '/') folded.pop_back();
  return is_lifecycle_path(folded);
}

RequestLimits request_limits(std::string_view method, std::string_view path) {
  if (method == "POST" && path == "/api/screenshots") return {max_screenshot_body, screenshot_time_limit};
  return {max_request_body, std::nullopt};
}

bool method_allowed(std::string_view method, const std::optional<json>& body) {
  return method == "POST" || (method == "GET" && !body);
}

bool password_length_ok(const std::string* password) {
  if (password == nullptr) return false;
  // The text came out of the JSON reader, so it is well-formed UTF-8: every byte that does not
  // continue a sequence starts one scalar value.
  const auto scalars =
      std::ranges::count_if(*password, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  return scalars >= 1 && scalars <= 128;
}

std::expected<void, std::string> check_login_body(const std::optional<json>& body) {
  if (!body || !body->is_object()) return std::unexpected(sign_in_invalid);
  const auto phone = body->find("phone");
  if (phone == body->end() || !phone->is_string()) return std::unexpected(phone_missing);
  if (!is_mobile_number(phone->get_ref<const std::string&>())) return std::unexpected(phone_and_password_only);
  const auto password = body->find("password");
  const std::string* password_text =
      password != body->end() && password->is_string() ? &password->get_ref<const std::string&>() : nullptr;
  if (!password_length_ok(password_text)) return std::unexpected(phone_and_password_only);
  for (const char* forbidden : {"username", "method", "challengeId", "code", "replace", "device"}) {
    if (body->contains(forbidden)) return std::unexpected(phone_and_password_only);
  }
  return {};
}

bool is_sign_in_request(std::string_view method, std::string_view path) {
  static constexpr std::array<std::string_view, 4> paths = {"/api/login", "/api/credentials", "/api/sms/challenges",
                                                            "/api/sms/password/reset"};
  return method == "POST" && std::ranges::find(paths, path) != paths.end();
}

std::expected<void, std::string> add_device_fields(std::optional<json>& body, std::string_view path,
                                                   const std::optional<secure_store::DeviceIdentity>& device) {
  if (!device) return std::unexpected(no_device_identity);
  if (!body || !body->is_object()) return std::unexpected(sign_in_invalid);
  (*body)["deviceId"] = device->deviceId;
  if (path != "/api/credentials") (*body)["platform"] = device->platform;
  return {};
}

namespace {

// Takes what a stream writes straight into a buffer that is zeroed when released: a body may carry a
// password, and a growing std::string would leave copies of it behind.
class SecretTextSink final : public std::streambuf {
 public:
  common::SecretText text;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) text.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    text.append(std::string_view(bytes, static_cast<std::size_t>(count)));
    return count;
  }
};

}  // namespace

std::expected<common::SecretText, std::string> serialize_request_body(const json& body) {
  SecretTextSink sink;
  std::ostream out(&sink);
  try {
    out << body;  // compact, as no field width is set; text that is not UTF-8 throws
  } catch (const json::exception&) {
    return std::unexpected(body_not_serialisable);
  }
  return std::move(sink.text);
}

}  // namespace corvala::backend
