#include "backend/service_client.h"

#include "backend/session_reply.h"
#include "secure_store/scopes.h"
#include "support/tls_test_server.h"

#include <gtest/gtest.h>

namespace corvala::backend {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using secure_store::SessionAccount;

TEST(BuildServiceClient, DerivesTheLoginScopeFromTheDeviceIdentity) {
  const secure_store::DeviceIdentity device{"windows", "0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a"};
  auto client = build_service_client("https://api.example.com:8443", device, secure_store::memory_login_slot()).value();
  EXPECT_EQ(client->base_url.origin(), "https://api.example.com:8443");
  EXPECT_EQ(client->device, device);
  EXPECT_EQ(client->session.login_scope,
            secure_store::derive_login_scope("https://api.example.com:8443", "windows", device.deviceId));
  EXPECT_FALSE(client->companion_policy_enabled);
  EXPECT_FALSE(client->lifecycle_hold);
  EXPECT_EQ(client->session.generation, 0u);
  EXPECT_FALSE(client->session.loaded);
  EXPECT_EQ(client->http_client->limits().total, 30s);
  EXPECT_EQ(client->http_client->limits().connect, 10s);
}

TEST(BuildServiceClient, WithoutDeviceIdentityUsesTheDiagnosticTexts) {
  auto client =
      build_service_client("https://api.example.com/", std::nullopt, secure_store::memory_login_slot()).value();
  EXPECT_FALSE(client->device.has_value());
  EXPECT_EQ(client->session.login_scope,
            secure_store::derive_login_scope("https://api.example.com", "diagnostic", "unsupported"));
}

TEST(BuildServiceClient, PassesTheAddressMessagesOn) {
  auto slot = secure_store::memory_login_slot();
  EXPECT_EQ(build_service_client("", std::nullopt, slot).error(), "服务地址未配置或无效");
  EXPECT_EQ(build_service_client("http://api.example.com/", std::nullopt, slot).error(),
            "服务必须配置为固定 HTTPS 地址");
}

TEST(BuildServiceClient, ItsTransportAndLimitsAreTheGivenOnes) {
  test::TlsTestServer server;
  test::ScriptedReply never_answered = test::ScriptedReply::json(200, "{}");
  never_answered.delay_before_head = std::chrono::hours(1);  // let go when the server ends
  server.enqueue(test::ScriptedReply::json(200, "{}"));
  server.enqueue(never_answered);
  const common::TimeLimits given{.total = 3s, .connect = 1min};
  auto client = build_service_client(test::TlsTestServer::service_url(), std::nullopt,
                                     secure_store::memory_login_slot(), {server.transport(), given})
                    .value();
  EXPECT_EQ(client->http_client->limits().total, given.total);
  EXPECT_EQ(client->http_client->limits().connect, given.connect);
  const std::string url = validate_api_path(client->base_url, "/api/status").value().url;
  EXPECT_TRUE(client->http_client->send({.url = url}).has_value());
  // On the connection already made, the only limit that can end a reply that never comes.
  auto late = client->http_client->send({.url = url});
  ASSERT_FALSE(late.has_value());
  EXPECT_TRUE(late.error().timed_out);
}

// ---- what the session reads out of replies ----------------------------------------------------

TEST(SessionReply, ReadsTheAccountInEitherForm) {
  const SessionAccount alice{"6f1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5a", "alice"};
  EXPECT_EQ(read_reply_account(
                json::parse(R"({"account":{"username":"alice","id":"6f1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5a","x":1}})")),
            alice);
  EXPECT_EQ(read_reply_account(json::parse(R"({"account":["6f1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5a","alice"]})")), alice);
  for (const char* body : {R"({"account":null})", R"({})", R"([1])", R"({"account":{"id":"x"}})",
                           R"({"account":{"id":1,"username":"a"}})", R"({"account":["a","b","c"]})"}) {
    EXPECT_EQ(read_reply_account(json::parse(body)), std::nullopt) << body;
  }
  EXPECT_EQ(read_reply_account(std::nullopt), std::nullopt);
  EXPECT_EQ(keep_valid_account(SessionAccount{"not-an-id", "a"}), std::nullopt);
  EXPECT_EQ(keep_valid_account(SessionAccount{alice.id, std::string(129, 'a')}), std::nullopt);
  EXPECT_EQ(keep_valid_account(alice), alice);
}

}  // namespace
}  // namespace corvala::backend
