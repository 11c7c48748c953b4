// The forwarder's rules on a request body from the page, in the order it applies them: the method, the
// sign-in checks, the device fields and the compact text sent. Input: one byte choosing the method, the
// path and whether the installation has a device identity, then the body as the bridge reads it (none
// when empty or null). A body passes the sign-in checks only with a mobile number, a password of 1 to
// 128 characters and none of the other sign-in members; the device fields replace only their own
// members; the text sent is the compact form that reads back as the body.

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/request_rules.h"
#include "fuzz_support.h"
#include "json_checks.h"

using namespace corvala::backend;
using corvala::fuzz::require;
using nlohmann::json;

namespace {

constexpr std::array<std::string_view, 4> methods = {"POST", "GET", "PUT", "post"};
constexpr std::array<std::string_view, 4> paths = {"/api/login", "/api/credentials", "/api/sms/challenges",
                                                   "/api/status"};
const corvala::secure_store::DeviceIdentity device{"linux", "4f1c2a7e-9b3d-4e8a-b6c5-0d2e7f9a1b3c"};

std::size_t scalar_count(const std::string& text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool is_mobile_number(std::string_view phone) {
  if (phone.starts_with("+86")) phone.remove_prefix(3);
  return phone.size() == 11 && phone[0] == '1' && phone[1] >= '3' && phone[1] <= '9' &&
         phone.find_first_not_of("0123456789") == std::string_view::npos;
}

void check_login(const std::optional<json>& body) {
  const auto checked = check_login_body(body);
  if (!checked) {
    require(checked.error() == "登录请求无效" || checked.error() == "请填写手机号和密码" ||
                checked.error() == "请使用手机号和密码登录",
            "a sign-in refusal with another text");
    return;
  }
  require(body && body->is_object(), "a sign-in body that is no object passed");
  const json& phone = (*body)["phone"];
  const json& password = (*body)["password"];
  require(phone.is_string() && is_mobile_number(phone.get<std::string>()), "a sign-in without a mobile number passed");
  require(password.is_string() && scalar_count(password.get<std::string>()) >= 1 &&
              scalar_count(password.get<std::string>()) <= 128,
          "a sign-in with a password of the wrong length passed");
  for (const char* forbidden : {"username", "method", "challengeId", "code", "replace", "device"}) {
    require(!body->contains(forbidden), "a sign-in with a member of another way to sign in passed");
  }
}

void check_device_fields(std::optional<json>& body, std::string_view path, bool has_device) {
  const std::optional<json> before = body;
  const auto added = add_device_fields(body, path, has_device ? std::optional(device) : std::nullopt);
  if (!added) {
    require(body == before, "a refused body was changed");
    return;
  }
  require(has_device && body && body->is_object(), "device fields added without a device or an object");
  require((*body)["deviceId"] == json(device.deviceId), "another device identifier sent");
  const bool wants_platform = path != "/api/credentials";
  require(!wants_platform || (*body)["platform"] == json(device.platform), "another platform sent");
  for (const auto& [key, value] : body->items()) {
    if (key == "deviceId" || (wants_platform && key == "platform")) continue;
    require(before->contains(key) && (*before)[key] == value, "a member of the page's body changed");
  }
  require(body->size() >= before->size(), "a member of the page's body dropped");
}

void check_sent_text(const json& body) {
  auto text = serialize_request_body(body);
  if (!text) {
    require(text.error() == "请求格式无效", "a serialisation failure with another text");
    return;
  }
  require(text->view() == body.dump(), "the text sent is not the compact form");
  require(json::parse(text->view()) == body, "the text sent reads back as another body");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view method = methods[data[0] & 3];
  const std::string_view path = paths[(data[0] >> 2) & 3];
  const bool has_device = (data[0] & 16) != 0;
  std::optional<json> body;
  if (size > 1) {
    json parsed = json::parse(corvala::fuzz::text_of(data + 1, size - 1), nullptr, false);
    // The bridge refuses deeper messages before any command sees them.
    if (parsed.is_discarded() || corvala::fuzz::nested_deeper_than(parsed, 126)) return 0;
    if (!parsed.is_null()) body = std::move(parsed);
  }

  if (!method_allowed(method, body)) {
    require(method != "POST" && !(method == "GET" && !body), "an allowed method refused");
    return 0;
  }
  require(method == "POST" || (method == "GET" && !body), "a method other than POST or a bodiless GET allowed");
  check_login(body);
  check_device_fields(body, path, has_device);
  if (body) check_sent_text(*body);
  return 0;
}
