/*
 * Drives the request forwarder against a scripted TLS server and checks three things after a call:
 * what was sent, what the caller got back, and what login state is left. Replies are queued or
 * come from a handler, and a queued reply is used before the handler whichever was set first. A
 * rule broken before sending gives an error text, while a hold, a changed session or an
 * unconfirmed sign-out gives an ordinary reply made locally. The session's generation number ties
 * these together: it moves when the login state changes, and a reply that belongs to an older
 * generation is replaced by the conflict reply.
 */
#include "backend/request_forwarder.h"

#include "backend/native_replies.h"
#include "backend/request_rules.h"
#include "build_settings.h"
#include "gateway_fixture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace corvala::backend {
namespace {

using namespace std::chrono_literals;
using namespace gateway_test;
using nlohmann::json;
using Forwarded = std::expected<ForwardedReply, std::string>;

constexpr const char* method_invalid = "请求方式无效";
constexpr const char* body_too_long = "填写内容过长";

class Forwarder : public GatewayTest {
 protected:
  // The defaults describe a plain call from the interface that expects no particular generation.
  // The forwarder itself takes the expected generation and the caller first, so the order changes
  // here.
  Forwarded forward(std::string_view path, std::string_view method, std::optional<json> body = std::nullopt,
                    Caller caller = Caller::interface, std::optional<std::uint64_t> expected = std::nullopt) {
    return forward_service_request(expected, caller, *client, path, method, std::move(body));
  }

  void answer_everything(int status = 200, std::string body = "{}") {
    server.set_handler([=](const test::RecordedRequest&) { return test::ScriptedReply::json(status, body); });
  }
};

class NoDeviceForwarder : public Forwarder {
 protected:
  // Runs after the base fixture has built the client, so the device is taken away before a test
  // sends anything.
  NoDeviceForwarder() { client->device.reset(); }
};

// A body of exactly `size` serialised bytes.
json padded(std::size_t size) { return json{{"x", std::string(size - 8, 'a')}}; }

// A sign-in body that is exactly `size` bytes once the device fields are in.
json padded_after_device_fields(std::size_t size) {
  // Measures the serialised body with both device fields and an empty "x". Each 'a' added later
  // needs no escaping and costs exactly one byte, so size - base of them reach the wanted size.
  // The returned body holds "x" alone, because the forwarder puts the device fields in.
  const std::size_t base = json{{"deviceId", device.deviceId}, {"platform", device.platform}, {"x", ""}}.dump().size();
  return json{{"x", std::string(size - base, 'a')}};
}

// ---- method, body and limits, end to end --------------------------------------------------------

struct LimitCase {
  const char* name;
  const char* method;
  const char* path;
  std::optional<json> body;
  const char* failure;  // nothing: sent
};

class LimitTable : public Forwarder, public testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTable, SendsWithinTheRulesAndRefusesBeforeSendingOtherwise) {
  const LimitCase& c = GetParam();
  answer_everything();
  auto outcome = forward(c.path, c.method, c.body);
  // A refusal must come before the network, so an error text alone is not enough: the server must
  // have seen no request.
  if (c.failure) {
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), c.failure);
    EXPECT_EQ(server.request_count(), 0u);
    return;
  }
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->reply.status, 200);
  ASSERT_EQ(server.request_count(), 1u);
  const test::RecordedRequest sent = server.requests()[0];
  EXPECT_EQ(sent.method, c.method);
  EXPECT_EQ(sent.target, c.path);
  // A JSON null counts as no body, just like an absent one, so neither a Content-Type nor any
  // bytes may go out for it.
  if (c.body && !c.body->is_null()) {
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // The SMS paths get both device fields from the installation. Adding them to a copy gives the
    // exact text to expect, since dump() writes object keys in sorted order.
    if (std::string_view(c.path).starts_with("/api/sms")) {
      json expected = *c.body;
      expected["deviceId"] = device.deviceId;
      expected["platform"] = device.platform;
      EXPECT_EQ(sent.body, expected.dump());
    } else {
      EXPECT_EQ(sent.body, c.body->dump());
    }
  } else {
    EXPECT_EQ(sent.header("Content-Type"), std::nullopt);
    EXPECT_EQ(sent.body, "");
  }
}

// The limits are inclusive: 100,000 bytes pass and 100,001 fail, and for sign-in paths the count
// is taken after the device fields are added. The screenshot path keeps its higher limit with a
// query behind it, but /api/screenshots/x falls back to 100,000. On a GET, an empty object or an
// empty string is already a body and is refused.
INSTANTIATE_TEST_SUITE_P(
    Forwarder, LimitTable,
    testing::Values(LimitCase{"GetWithNullBody", "GET", "/api/tasks", json(nullptr), nullptr},
                    LimitCase{"GetWithoutBody", "GET", "/api/tasks?page=2", std::nullopt, nullptr},
                    LimitCase{"GetWithEmptyObject", "GET", "/api/tasks", json::object(), method_invalid},
                    LimitCase{"GetWithEmptyString", "GET", "/api/tasks", json(""), method_invalid},
                    LimitCase{"LowerCaseGet", "get", "/api/tasks", std::nullopt, method_invalid},
                    LimitCase{"Put", "PUT", "/api/tasks", json::object(), method_invalid},
                    LimitCase{"PostWithoutBody", "POST", "/api/tasks/cancel", std::nullopt, nullptr},
                    LimitCase{"PostAtTheLimit", "POST", "/api/note", padded(100'000), nullptr},
                    LimitCase{"PostOverTheLimit", "POST", "/api/note", padded(100'001), body_too_long},
                    LimitCase{"SignInAtTheLimitAfterDeviceFields", "POST", "/api/sms/challenges",
                              padded_after_device_fields(100'000), nullptr},
                    LimitCase{"SignInOverTheLimitAfterDeviceFields", "POST", "/api/sms/challenges",
                              padded_after_device_fields(100'001), body_too_long},
                    LimitCase{"ScreenshotAtItsLimit", "POST", "/api/screenshots", padded(5'593'432), nullptr},
                    LimitCase{"ScreenshotWithQueryAtItsLimit", "POST", "/api/screenshots?kind=cover", padded(5'593'432),
                              nullptr},
                    LimitCase{"ScreenshotOverItsLimit", "POST", "/api/screenshots", padded(5'593'433), body_too_long},
                    LimitCase{"ScreenshotSizeElsewhere", "POST", "/api/screenshots/x", padded(100'001), body_too_long},
                    LimitCase{"PathRuleBroken", "GET", "/api/a.b", std::nullopt, "接口地址无效"}),
    [](const auto& info) { return info.param.name; });

TEST(RequestLimits, TheScreenshotLimitsAreOnlyForExactlyPostScreenshots) {
  EXPECT_EQ(request_limits("POST", "/api/screenshots").max_body, 5'593'432u);
  EXPECT_EQ(request_limits("POST", "/api/screenshots").total, std::chrono::milliseconds(80'000));
  // Another method, another letter case or a trailing slash each gives the ordinary body limit and
  // no total time of its own.
  for (auto [method, path] : {std::pair{"GET", "/api/screenshots"}, std::pair{"post", "/api/screenshots"},
                              std::pair{"POST", "/api/screenshots/"}, std::pair{"POST", "/api/note"}}) {
    EXPECT_EQ(request_limits(method, path).max_body, 100'000u) << method << " " << path;
    EXPECT_EQ(request_limits(method, path).total, std::nullopt) << method << " " << path;
  }
}

// ---- device fields and the exact bytes sent ------------------------------------------------------

TEST_F(Forwarder, SignInBodiesGoOutSortedWithTheInstallationsDeviceFields) {
  answer_everything();
  json login =
      json::parse(R"({"zeta":1,"phone":"+8613812345678","password":"密码pw","deviceId":"spoofed","alpha":"a\"b"})");
  // A sign-in needs a reply that carries a session cookie. The handler's plain "{}" would make
  // this first request fail, so a proper reply is queued for it and the handler answers the other
  // two.
  server.enqueue(sign_in_reply(token_for(1)));
  ASSERT_TRUE(forward("/api/login", "POST", login));
  ASSERT_TRUE(forward("/api/credentials", "POST", json{{"name", "n"}}));
  ASSERT_TRUE(forward("/api/sms/password/reset", "POST", json{{"platform", "android"}, {"phone", "13812345678"}}));

  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 3u);
  // The caller's "spoofed" deviceId is replaced, the missing platform is added, and the keys come
  // out sorted, with the Chinese text left as UTF-8 and unescaped.
  EXPECT_EQ(sent[0].body, R"({"alpha":"a\"b","deviceId":")" + device.deviceId +
                              R"(","password":"密码pw","phone":"+8613812345678","platform":"windows","zeta":1})");
  // The credentials path gets the deviceId but no platform, unlike the other two.
  EXPECT_EQ(sent[1].body, R"({"deviceId":")" + device.deviceId + R"(","name":"n"})");
  // A platform sent by the caller is overwritten as well: "android" goes out as "windows".
  EXPECT_EQ(sent[2].body, R"({"deviceId":")" + device.deviceId + R"(","phone":"13812345678","platform":"windows"})");
  for (const auto& request : sent) {
    EXPECT_EQ(request.header("Origin"), "https://" + std::string(build::service_host));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
  }
}

TEST_F(NoDeviceForwarder, SignInRequestsAreRefusedBeforeTheirBodyIsLookedAt) {
  answer_everything();
  for (const char* path : {"/api/credentials", "/api/sms/challenges", "/api/sms/password/reset"}) {
    // The body is deliberately not an object. The error is still the one about the system, which
    // shows that the missing device is noticed before the body is checked.
    auto outcome = forward(path, "POST", json("not an object"));
    ASSERT_FALSE(outcome.has_value()) << path;
    EXPECT_EQ(outcome.error(), "当前系统仅供编译检查，登录请使用 Windows 或安卓安装版");
  }
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_TRUE(forward("/api/status", "GET"));  // the rest of the road is open
}

struct LoginCase {
  const char* name;
  std::optional<json> body;
  const char* failure;  // nothing: accepted
};

class LoginRules : public testing::TestWithParam<LoginCase> {};

TEST_P(LoginRules, CheckTheBodyInOrder) {
  // Calls the check directly, without client or server, so these cases depend on the body alone.
  auto checked = check_login_body(GetParam().body);
  if (GetParam().failure) {
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), GetParam().failure);
  } else {
    EXPECT_TRUE(checked.has_value()) << checked.error();
  }
}

// Takes json values and not strings, so that a case can pass a phone number as a JSON number.
json login_body(json phone, json password) {
  return json{{"phone", std::move(phone)}, {"password", std::move(password)}};
}

// Repeats a whole text, since std::string(n, c) can only repeat a single byte and one Chinese
// character takes three in UTF-8.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Works on its own copy of the body. A nullptr value leaves the key present with a JSON null,
// which is not the same as leaving the key out.
json with(json body, const char* key, json value) {
  body[key] = std::move(value);
  return body;
}

constexpr const char* use_phone = "请使用手机号和密码登录";

// The message shows which check failed first: a body that is not an object, then a phone that is
// missing or not text, then everything else. The password limit counts characters and not bytes,
// as 128 Chinese characters pass with 384 bytes and 129 fail. Extra members such as "code" or
// "replace" are refused for being present, even with null or false as their value.
INSTANTIATE_TEST_SUITE_P(
    Forwarder, LoginRules,
    testing::Values(LoginCase{"Plain", login_body("13812345678", "pw"), nullptr},
                    LoginCase{"WithPlus86", login_body("+8619912345678", "pw"), nullptr},
                    LoginCase{"NoBody", std::nullopt, "登录请求无效"},
                    LoginCase{"ArrayBody", json::array({"13812345678", "pw"}), "登录请求无效"},
                    LoginCase{"NoPhone", json{{"password", "pw"}}, "请填写手机号和密码"},
                    LoginCase{"NumericPhone", login_body(13812345678LL, "pw"), "请填写手机号和密码"},
                    LoginCase{"TenDigits", login_body("1381234567", "pw"), use_phone},
                    LoginCase{"StartsWith12", login_body("12812345678", "pw"), use_phone},
                    LoginCase{"WithSpaces", login_body("138 1234 5678", "pw"), use_phone},
                    LoginCase{"Plus86Twice", login_body("+86+8613812345678", "pw"), use_phone},
                    LoginCase{"Password128Chinese", login_body("13812345678", repeated("密", 128)), nullptr},
                    LoginCase{"Password129Chinese", login_body("13812345678", repeated("密", 129)), use_phone},
                    LoginCase{"EmptyPassword", login_body("13812345678", ""), use_phone},
                    LoginCase{"NoPassword", json{{"phone", "13812345678"}}, use_phone},
                    LoginCase{"CodeNull", with(login_body("13812345678", "pw"), "code", nullptr), use_phone},
                    LoginCase{"Username", with(login_body("13812345678", "pw"), "username", "u"), use_phone},
                    LoginCase{"Device", with(login_body("13812345678", "pw"), "device", json::object()), use_phone},
                    LoginCase{"Replace", with(login_body("13812345678", "pw"), "replace", false), use_phone}),
    [](const auto& info) { return info.param.name; });

// ---- replies -------------------------------------------------------------------------------------

TEST_F(Forwarder, AReplyOf8MiBIsDeliveredAndOneByteMoreIsRefused) {
  test::ScriptedReply full;
  // 8,388,608 is 8 * 1024 * 1024, the largest reply body still delivered.
  full.body = std::string(8'388'608, 'z');
  server.enqueue(full);
  auto delivered = forward("/api/export?id=1", "GET");
  ASSERT_TRUE(delivered.has_value()) << delivered.error();
  EXPECT_EQ(delivered->reply.bytes.size(), 8'388'608u);

  full.body += "z";
  server.enqueue(full);
  auto refused = forward("/api/export?id=1", "GET");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "结果过大，暂无法读取，请联系支持人员");
}

TEST_F(Forwarder, PassesTheServiceReplyThroughUnchanged) {
  test::ScriptedReply reply;
  reply.status = 418;
  reply.header_lines = {"Content-Type: text/plain;\tcharset=gbk"};
  // The length 7 is needed because the body starts with a NUL byte: three raw bytes, a space and
  // "raw". Such bytes are not valid UTF-8, so any conversion to text on the way would show.
  reply.body = std::string("\x00\xff\x80 raw", 7);
  server.enqueue(reply);
  auto outcome = forward("/api/tasks", "GET");
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->reply, (NativeResponse{418, "text/plain;\tcharset=gbk", std::string("\x00\xff\x80 raw", 7)}));
  // A reply that was accepted names the generation it belongs to, unlike the conflict and hold
  // replies further down.
  EXPECT_EQ(outcome->generation, generation());
}

TEST_F(Forwarder, AContentTypeThatIsMissingOrNotPrintableAsciiBecomesEmpty) {
  test::ScriptedReply none = test::ScriptedReply::json(200, "{}");
  none.header_lines.clear();
  // Copied after the header lines were cleared, so the accented Content-Type is the only one in
  // that reply.
  test::ScriptedReply accented = none;
  accented.header_lines = {"Content-Type: text/plain; name=caf\xc3\xa9"};
  server.enqueue(none);
  server.enqueue(accented);
  EXPECT_EQ(forward("/api/tasks", "GET").value().reply.contentType, "");
  EXPECT_EQ(forward("/api/tasks", "GET").value().reply.contentType, "");
  // 0x7f lies just above the last printable ASCII character. The helper reports no text for it and
  // for a missing header alike, and the forwarder turns that into an empty content type.
  EXPECT_EQ(header_text(std::string("a\x7f")), std::nullopt);
  EXPECT_EQ(header_text(std::nullopt), std::nullopt);
}

struct TransportCase {
  const char* name;
  test::ScriptedReply reply;
  // Read by the transport table only; the sign-out table leaves it null because its cases all
  // expect the same reply.
  const char* failure;
};

test::ScriptedReply redirect_reply() {
  test::ScriptedReply reply;
  reply.status = 302;
  // The target is on the test server itself, so a redirect that was followed would show up as a
  // second request.
  reply.header_lines = {"Location: " + test::TlsTestServer::service_url("/api/elsewhere")};
  return reply;
}

test::ScriptedReply dropped() {
  test::ScriptedReply reply;
  reply.drop_before_head = true;
  return reply;
}

test::ScriptedReply cut_off() {
  // The body is 1,002 bytes long and the connection drops after 10 of them, so the caller has a
  // status and the start of a body but never the whole.
  test::ScriptedReply reply = test::ScriptedReply::json(200, std::string(1000, ' ') + "{}");
  reply.drop_after_body_bytes = 10;
  return reply;
}

class TransportTable : public Forwarder, public testing::WithParamInterface<TransportCase> {};

TEST_P(TransportTable, FailsWithItsMessageAndFollowsNothing) {
  server.enqueue(GetParam().reply);
  // Anything sent after the queued reply would get a normal 200. A retry or a followed redirect
  // would then turn the failure into a success, and the checks below would catch it.
  answer_everything();
  auto outcome = forward("/api/tasks", "POST", json{{"id", 1}});
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), GetParam().failure);
  EXPECT_EQ(server.request_count(), 1u);  // a redirect is never followed, nothing is sent again
}

INSTANTIATE_TEST_SUITE_P(Forwarder, TransportTable,
                         testing::Values(TransportCase{"Redirect", redirect_reply(), "服务地址发生跳转，已停止连接"},
                                         TransportCase{"ConnectionReset", dropped(),
                                                       "连接暂时中断或等待超时，请核对操作结果后再试"},
                                         TransportCase{"BodyCutOff", cut_off(), "读取结果中断，请重新加载"}),
                         [](const auto& info) { return info.param.name; });

// ---- sign-out -----------------------------------------------------------------------------------

class SignOutTable : public Forwarder, public testing::WithParamInterface<TransportCase> {};

// The same failures that give an error text elsewhere become a 401 reply here: this device is
// signed out whatever the network did, and the caller is told that the service did not confirm it.
TEST_P(SignOutTable, ClearsLocallyFirstAndAnswersTheUnconfirmedReply) {
  store_login_state(token_for(1), now + 3600);
  server.enqueue(GetParam().reply);
  auto outcome = forward("/api/logout", "POST");
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->reply, logout_unconfirmed_reply());
  EXPECT_EQ(outcome->generation, generation());
  EXPECT_EQ(stored_token(), std::nullopt);
  ASSERT_EQ(server.request_count(), 1u);
  // The request still carries the old cookie although the stored state is gone afterwards. The
  // cookie therefore has to be taken before the state is cleared, or the service could not tell
  // which session to end.
  EXPECT_EQ(server.requests()[0].header("Cookie"), cookie_of(token_for(1)));
}

// A 500 reply arrives complete but confirms nothing, so for a sign-out it counts like a broken
// connection and its own body is not passed on.
test::ScriptedReply server_error() { return test::ScriptedReply::json(500, R"({"error":"boom"})"); }

INSTANTIATE_TEST_SUITE_P(Forwarder, SignOutTable,
                         testing::Values(TransportCase{"Redirect", redirect_reply(), nullptr},
                                         TransportCase{"ServerError", server_error(), nullptr},
                                         TransportCase{"ConnectionReset", dropped(), nullptr},
                                         TransportCase{"BodyCutOff", cut_off(), nullptr}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Forwarder, AConfirmedSignOutPassesTheServiceReplyThrough) {
  store_login_state(token_for(1), now + 3600);
  server.enqueue(test::ScriptedReply::json(200, R"({"ok":true})"));
  auto outcome = forward("/api/logout", "POST");
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->reply.bytes, R"({"ok":true})");
  EXPECT_EQ(stored_token(), std::nullopt);
}

TEST_F(Forwarder, AnUnconfirmedSignOutAfterTheSessionMovedAnswersTheConflict) {
  store_login_state(token_for(1), now + 3600);
  test::ScriptedReply reply = server_error();
  // Runs while the sign-out is at the server and moves the generation in the middle of the
  // request. The conflict then takes precedence over the unconfirmed reply, and no generation is
  // named.
  reply.hook = [this](const test::RecordedRequest&) { ASSERT_TRUE(reset_login_session(*client)); };
  server.enqueue(reply);
  auto outcome = forward("/api/logout", "POST");
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->reply, session_changed_reply());
  EXPECT_EQ(outcome->generation, std::nullopt);
}

// ---- the cookie and the login state ---------------------------------------------------------------

TEST_F(Forwarder, TheStatusQuerySendsAnExpiredStatesCookieAndOtherRequestsDropIt) {
  // Expired ten seconds ago. The order of the requests below matters: the status query sends the
  // cookie and keeps the state, while the next request drops it for good.
  store_login_state(token_for(1), now - 10);
  answer_everything();
  ASSERT_TRUE(forward("/api/status", "GET"));
  ASSERT_TRUE(forward("/api/tasks", "GET"));
  ASSERT_TRUE(forward("/api/status?x=1", "GET"));
  const auto sent = server.requests();
  EXPECT_EQ(sent[0].header("Cookie"), cookie_of(token_for(1)));
  EXPECT_EQ(sent[1].header("Cookie"), std::nullopt);
  EXPECT_EQ(sent[2].header("Cookie"), std::nullopt);  // the strict reader forgot it
  EXPECT_EQ(stored_token(), std::nullopt);
}

TEST_F(Forwarder, AValidStateGoesWithEveryRequestAsTheOnlyCookie) {
  store_login_state(token_for(1), now + 3600);
  answer_everything();
  ASSERT_TRUE(forward("/api/tasks", "GET"));
  ASSERT_TRUE(forward("/api/note", "POST", json{{"a", 1}}));
  for (const auto& request : server.requests()) {
    // Compares the full list of Cookie headers, so a second one would fail the test as well.
    EXPECT_EQ(request.header_values("Cookie"), std::vector<std::string>{cookie_of(token_for(1))});
  }
}

TEST_F(Forwarder, ASignInReplyBecomesTheLoginStateWithItsAccount) {
  store_login_state(token_for(1), now + 3600);
  server.enqueue(sign_in_reply(token_for(2)));
  auto outcome = forward("/api/login", "POST", login_body("13812345678", "pw"));
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->generation, generation());
  EXPECT_EQ(server.requests()[0].header("Cookie"), std::nullopt);  // the sign-in start forgot the old state
  // Decodes what was written to the secure store and not the copy in memory, so the token, account
  // and expiry are shown to have been saved.
  auto saved = secure_store::deserialize_saved(store->peek(login_target).value()).value();
  EXPECT_EQ(saved.token, token_for(2));
  EXPECT_EQ(saved.account, alice);
  EXPECT_EQ(saved.expires, now + 3600);
}

TEST_F(Forwarder, ASignInReplyWithoutASessionCookieFailsAndLeavesNoState) {
  store_login_state(token_for(1), now + 3600);
  server.enqueue(test::ScriptedReply::json(200, "{}"));
  // A 200 without a session cookie is still a failed sign-in. The earlier state is not brought
  // back, because the start of the sign-in had already dropped it.
  auto outcome = forward("/api/login", "POST", login_body("13812345678", "pw"));
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), "服务未返回有效的安全登录状态");
  EXPECT_EQ(stored_token(), std::nullopt);
}

TEST_F(Forwarder, ASignInRefusedForSizeHasAlreadyForgottenTheOldState) {
  store_login_state(token_for(1), now + 3600);
  json body = login_body("13812345678", "pw");
  // The note alone fills the 100,000 bytes, so the phone and password push the body over the
  // limit. The old state is dropped before the size is checked.
  body["note"] = std::string(100'000, 'a');
  auto outcome = forward("/api/login", "POST", body);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), body_too_long);
  EXPECT_EQ(stored_token(), std::nullopt);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(Forwarder, A401ClearsTheLoginStateButASignInsOwn401ClearsNothingMore) {
  store_login_state(token_for(1), now + 3600);
  server.enqueue(test::ScriptedReply::json(401, R"({"error":"gone"})"));
  ASSERT_EQ(forward("/api/tasks", "GET").value().reply.status, 401);
  EXPECT_EQ(stored_token(), std::nullopt);

  const std::uint64_t before = generation();
  server.enqueue(test::ScriptedReply::json(401, R"({"error":"wrong password"})"));
  auto refused = forward("/api/login", "POST", login_body("13812345678", "pw"));
  ASSERT_EQ(refused.value().reply.status, 401);
  // One step, not two: a 401 to a sign-in means a wrong password and not an ended session, so it
  // must not clear the state a second time.
  EXPECT_EQ(generation(), before + 1);  // the sign-in start alone
}

struct StatusCase {
  const char* name;
  bool signed_in;
  int status;
  // Holds a pointer and no copy, so the text must outlive the tests. That is why the long nested
  // body is kept in a string at namespace level.
  const char* body;
  bool cleared;
};

class StatusQueryRule : public Forwarder, public testing::WithParamInterface<StatusCase> {};

// The flag is read from the top level however deep another member nests.
const std::string signed_out_with_a_deep_member =
    R"({"authenticated":false,"details":)" + std::string(300, '[') + std::string(300, ']') + "}";

TEST_P(StatusQueryRule, ClearsOnlyOnA200SayingSignedOutToASentCookie) {
  const StatusCase& c = GetParam();
  if (c.signed_in) store_login_state(token_for(1), now + 3600);
  server.enqueue(test::ScriptedReply::json(c.status, c.body));
  // The lambda's scope lets go of the session before the request is sent. Its check says that
  // loading went well, not that a cookie was found, so it also holds in the case with no login
  // state.
  const std::uint64_t before = [&] {
    auto session = lock_login_session(*client);
    EXPECT_TRUE(stored_login_cookie(*session, now));  // loaded, so only the rule can move the generation
    return session->generation;
  }();
  auto outcome = forward("/api/status", "GET");
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->reply.bytes, c.body);
  // The reply reaches the caller unchanged in either case. Only the generation tells whether the
  // rule acted: one step when it cleared the state, none otherwise.
  EXPECT_EQ(generation(), before + (c.cleared ? 1 : 0));
  EXPECT_EQ(stored_token().has_value(), c.signed_in && !c.cleared);
}

INSTANTIATE_TEST_SUITE_P(Forwarder, StatusQueryRule,
                         testing::Values(StatusCase{"SignedOut", true, 200, R"({"authenticated":false})", true},
                                         StatusCase{"SignedOutWithADeepMember", true, 200,
                                                    signed_out_with_a_deep_member.c_str(), true},
                                         StatusCase{"SignedIn", true, 200, R"({"authenticated":true})", false},
                                         StatusCase{"FalseAsText", true, 200, R"({"authenticated":"false"})", false},
                                         StatusCase{"NotJson", true, 200, "authenticated: false", false},
                                         StatusCase{"Not200", true, 503, R"({"authenticated":false})", false},
                                         StatusCase{"NoCookieSent", false, 200, R"({"authenticated":false})", false}),
                         [](const auto& info) { return info.param.name; });

// ---- the generation and the hold ----------------------------------------------------------------

TEST_F(Forwarder, ASignInStartedWhileAGetIsInFlightGivesThatGetTheConflict) {
  store_login_state(token_for(1), now + 3600);
  std::promise<void> signed_in;
  // The barrier keeps the old request's 401 back until the new sign-in has finished. It is a
  // shared future so that the handler and the hook can each hold a copy.
  std::shared_future<void> barrier = signed_in.get_future().share();
  server.set_handler([&, barrier](const test::RecordedRequest& request) {
    if (request.target == "/api/login") return sign_in_reply(token_for(2));
    test::ScriptedReply reply = test::ScriptedReply::json(401, R"({"error":"old session"})");
    reply.hook = [barrier](const test::RecordedRequest&) { barrier.wait(); };
    return reply;
  });

  // The async policy forces a thread of its own. A deferred call would not start before get(), and
  // the wait below would see no request.
  std::future<Forwarded> in_flight = std::async(std::launch::async, [&] { return forward("/api/tasks", "GET"); });
  // The GET must have reached the server before the sign-in starts; otherwise it could go out
  // under the new session and there would be no conflict to see.
  ASSERT_TRUE(server.wait_for_requests(1, 1min));
  auto sign_in = forward("/api/login", "POST", login_body("13812345678", "pw"));
  ASSERT_TRUE(sign_in.has_value()) << sign_in.error();
  // Taken before the old reply is released, so any change that reply made to the session would
  // show as a difference.
  const std::uint64_t after_sign_in = generation();
  signed_in.set_value();

  auto conflicted = in_flight.get();
  ASSERT_TRUE(conflicted.has_value()) << conflicted.error();
  EXPECT_EQ(conflicted->reply, session_changed_reply());
  EXPECT_EQ(conflicted->generation, std::nullopt);
  // The old session's 401 touched nothing of the new state.
  EXPECT_EQ(generation(), after_sign_in);
  EXPECT_EQ(stored_token(), token_for(2));
  // The session keeps its own copy of the login beside the stored one, so both are checked for the
  // new token.
  auto session = lock_login_session(*client);
  ASSERT_TRUE(session->cached.has_value());
  EXPECT_EQ(session->cached->token, token_for(2));
}

TEST_F(Forwarder, AnExpectedGenerationThatMovedIsRefusedBeforeSending) {
  answer_everything();
  // One more than the current generation stands for a session that moved after the caller looked
  // at it. The result is a normal outcome holding the conflict reply, not an error text.
  auto outcome = forward("/api/tasks", "GET", std::nullopt, Caller::interface, generation() + 1);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->reply, session_changed_reply());
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(Forwarder, TheHoldRefusesTheInterfaceButNotTheLifecycleCommands) {
  answer_everything();
  client->lifecycle_hold = true;
  // Even the status query and the sign-in path are stopped, although other rules treat them
  // specially: the hold comes before those.
  for (const char* path : {"/api/status", "/api/login", "/api/tasks"}) {
    auto outcome = forward(path, "GET");
    ASSERT_TRUE(outcome.has_value()) << path;
    EXPECT_EQ(outcome->reply, lifecycle_required_reply()) << path;
    EXPECT_EQ(outcome->generation, std::nullopt);
  }
  EXPECT_EQ(server.request_count(), 0u);
  // This is the lifecycle commands' way in. It passes the hold, takes the generation explicitly
  // and returns the bare response without one.
  auto internal = send_internal_request(*client, generation(), "/api/me", "GET", std::nullopt);
  ASSERT_TRUE(internal.has_value()) << internal.error();
  EXPECT_EQ(internal->status, 200);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(Forwarder, AHoldRaisedWhileOnTheWireDiscardsTheReplyAndKeepsTheState) {
  store_login_state(token_for(1), now + 3600);
  test::ScriptedReply reply = test::ScriptedReply::json(401, "{}");
  // The hold goes up after the request was let through, so it has to be looked at again when the
  // reply is in. A 401 would normally clear the login state, but a discarded reply must not act on
  // it, and the token stays.
  reply.hook = [this](const test::RecordedRequest&) { client->lifecycle_hold = true; };
  server.enqueue(reply);
  auto outcome = forward("/api/tasks", "GET");
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->reply, lifecycle_required_reply());
  EXPECT_EQ(stored_token(), token_for(1));
}

class LifecycleSpelling : public Forwarder, public testing::WithParamInterface<const char*> {};

// Doubled and trailing slashes, letter case and a query make no difference when a path is compared
// with the lifecycle paths. Otherwise the interface could start such an action with a slightly
// different spelling.
TEST_P(LifecycleSpelling, NoSpellingOfALifecyclePathIsSent) {
  answer_everything();
  auto outcome = forward(GetParam(), "POST", json::object());
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->reply, lifecycle_required_reply());
  EXPECT_EQ(server.request_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forwarder, LifecycleSpelling,
                         testing::Values("/api/account/deletion", "/api/account/deletion/", "/api//account/deletion",
                                         "/api/account//deletion//", "/api/Account/Deletion",
                                         "/api/account/deletion/status?receipt=1", "/api/LIFECYCLE/request-outcome",
                                         "/api/device-recovery/credential/", "/api/device-recovery/complete"));

// The comparison covers whole path segments: "deletions" is not "deletion". The lifecycle path
// itself goes out when the caller is a lifecycle command, so the refusal depends on the caller as
// well as on the path.
TEST_F(Forwarder, NeighboursOfLifecyclePathsAndInternalCallsAreSent) {
  answer_everything();
  EXPECT_EQ(forward("/api/account/deletions", "POST", json::object()).value().reply.status, 200);
  EXPECT_EQ(forward("/api/account/lifecycle", "GET").value().reply.status, 200);
  EXPECT_EQ(forward("/api/account/deletion", "POST", json::object(), Caller::lifecycle_command).value().reply.status,
            200);
  EXPECT_EQ(server.request_count(), 3u);
}

}  // namespace
}  // namespace corvala::backend
