/*
 * Runs post_lifecycle_request and verify_session_account against a scripted TLS server and checks
 * both what reaches the wire and what comes back. A post yields either a complete reply or a
 * failure text, while the account check yields as its error a reply that can be answered directly.
 * Replies are queued before the call and served in that order, or a handler answers; afterwards
 * the recorded requests, the counters and the credential store are inspected. The account tests
 * store a login state first, because the account named by the service is written back into that
 * same record.
 */
#include "backend/lifecycle_transport.h"

#include "backend/native_replies.h"
#include "backend/session_check.h"
#include "gateway_fixture.h"

#include <gtest/gtest.h>

namespace corvala::backend {
namespace {

using namespace gateway_test;
using nlohmann::json;

const std::string receipt = std::string(42, 'A') + "w";
// Expected answer whenever the account query gives no usable result. The last test of the file
// expects Outcome::known instead, because there the service did answer.
const NativeResponse outcome_unknown =
    lifecycle_error_reply("OUTCOME_UNKNOWN", "操作结果尚未确认，请查询原申请；不要重复确认。", Outcome::unknown);

class LifecycleTransport : public GatewayTest {
 protected:
  // The default body suits tests that look only at the path or the reply. An error here is a
  // failure text, whereas any complete HTTP reply, even a 500, is a value.
  std::expected<NativeResponse, std::string> post(std::string_view path,
                                                  const json& body = json{{"receiptToken", receipt}}) {
    return post_lifecycle_request(*client, path, body);
  }
};

// ---- post_lifecycle_request ----------------------------------------------------------------------

TEST_F(LifecycleTransport, PostsWithoutTheLoginCookieAndAnswersJsonWhateverTheServiceNamed) {
  // A login state must exist here, otherwise the missing Cookie header checked below would prove
  // nothing.
  store_login_state(token_for(1), now + 3600);
  test::ScriptedReply html;
  // The service names text/html, yet the expected reply says application/json: the content type is
  // set by the function, not copied from the service.
  html.header_lines = {"Content-Type: text/html"};
  html.body = R"({"state":"accepted"})";
  server.enqueue(html);
  // The extra key is given after receiptToken but sent before it, since nlohmann::json keeps
  // object keys sorted. The exact body comparison below also shows that nothing is added.
  auto reply = post("/api/account/deletion/status", json{{"receiptToken", receipt}, {"a", 1}});
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(*reply, (NativeResponse{200, "application/json", R"({"state":"accepted"})"}));

  const test::RecordedRequest sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/api/account/deletion/status");
  EXPECT_EQ(sent.header("Cookie"), std::nullopt);
  EXPECT_EQ(sent.header("Origin"), "https://" + client->base_url.host);
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.body, R"({"a":1,"receiptToken":")" + receipt + R"("})");  // no device fields, keys sorted
}

TEST_F(LifecycleTransport, AcceptsOnlyItsListedPathsAsTheyStand) {
  // Near misses: a parent path, a query string, a trailing slash and an unlisted sibling, besides
  // an ordinary path. The match is exact, and a refusal is a normal reply, not a failure text.
  for (const char* path : {"/api/account/deletion", "/api/account/deletion/status?x=1", "/api/account/deletion/status/",
                           "/api/device-recovery/credential", "/api/status"}) {
    EXPECT_EQ(post(path).value(), lifecycle_required_reply()) << path;
  }
  EXPECT_EQ(server.request_count(), 0u);
  // Set only after the count was checked, so a refused path that did get through would already
  // have failed the test.
  server.set_handler([](const test::RecordedRequest&) { return test::ScriptedReply::json(200, "{}"); });
  for (const char* path :
       {"/api/account/deletion/status", "/api/lifecycle/request-outcome", "/api/device-recovery/request",
        "/api/device-recovery/status", "/api/device-recovery/verify", "/api/device-recovery/complete"}) {
    EXPECT_EQ(post(path).value().status, 200) << path;
  }
}

TEST_F(LifecycleTransport, ABodyOf4096BytesIsSentAndOneMoreFailsBeforeConnecting) {
  server.set_handler([](const test::RecordedRequest&) { return test::ScriptedReply::json(200, "{}"); });
  // The frame {"x":""} takes 8 bytes, so 4088 letters make a body of exactly 4096 bytes and 4089
  // letters make 4097. The limit applies to the serialised body.
  EXPECT_EQ(post("/api/lifecycle/request-outcome", json{{"x", std::string(4096 - 8, 'a')}}).value().status, 200);
  EXPECT_EQ(post("/api/lifecycle/request-outcome", json{{"x", std::string(4097 - 8, 'a')}}).error(),
            "安全核验内容过长");
  EXPECT_EQ(server.request_count(), 1u);
  // One connection for two calls shows that the oversized body was refused before any connection
  // was opened.
  EXPECT_EQ(server.connection_count(), 1u);
}

TEST_F(LifecycleTransport, AReplyOf16KiBIsAnsweredAndOneByteMoreIsInvalid) {
  // Spaces alone are not a JSON document, yet they come back as a value: only the size is judged
  // here, not the content.
  test::ScriptedReply reply = test::ScriptedReply::json(200, std::string(16'384, ' '));
  server.enqueue(reply);
  EXPECT_EQ(post("/api/account/deletion/status").value().bytes.size(), 16'384u);
  // The first reply has been served by now, so the longer body of 16,385 bytes affects only the
  // second call.
  reply.body += " ";
  server.enqueue(reply);
  EXPECT_EQ(post("/api/account/deletion/status").error(), "核验结果无效");
}

TEST_F(LifecycleTransport, TransportProblemsAreFailureTextsAndA500IsAReply) {
  test::ScriptedReply redirect;
  redirect.status = 302;
  // The target is the same listed path on the same service, so the refusal is about redirects as
  // such and not about where they lead.
  redirect.header_lines = {"Location: " + test::TlsTestServer::service_url("/api/account/deletion/status")};
  test::ScriptedReply dropped;
  // The request arrives but no status line comes back, so the caller cannot know whether the
  // service acted on it.
  dropped.drop_before_head = true;
  test::ScriptedReply cut = test::ScriptedReply::json(200, std::string(100, ' '));
  // The head and 5 of 100 body bytes arrive. This has its own text, because a status was received
  // but the content is incomplete.
  cut.drop_after_body_bytes = 5;
  server.enqueue(redirect);
  server.enqueue(dropped);
  server.enqueue(cut);
  server.enqueue(test::ScriptedReply::json(500, R"({"error":"down"})"));
  EXPECT_EQ(post("/api/account/deletion/status").error(), "核验地址跳转，已停止连接");
  EXPECT_EQ(post("/api/account/deletion/status").error(), "核验结果尚未确认");
  EXPECT_EQ(post("/api/account/deletion/status").error(), "核验状态尚未完整收到");
  EXPECT_EQ(post("/api/account/deletion/status").value(),
            (NativeResponse{500, "application/json", R"({"error":"down"})"}));
  // Four calls make four requests, so the dropped request was not repeated either.
  EXPECT_EQ(server.request_count(), 4u);  // the redirect was not followed
}

// ---- verify_session_account ---------------------------------------------------------------------

json me_reply(const json& account) { return json{{"account", account}}; }

TEST_F(LifecycleTransport, AnAccountBoundToTheStoredStateIsTakenWithoutAsking) {
  store_login_state(token_for(1), now + 3600, alice);
  auto verified = verify_session_account(*client, AccountCheck::reuse_bound);
  ASSERT_TRUE(verified.has_value());
  EXPECT_EQ(verified->account, alice);
  // The result carries the session generation together with the account, so it is tied to one
  // particular login state.
  EXPECT_EQ(verified->generation, generation());
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(LifecycleTransport, TheServiceNamesTheAccountWhichIsThenBoundToTheState) {
  // With no account in the record even reuse_bound has nothing to reuse and must query the
  // service.
  store_login_state(token_for(1), now + 3600, std::nullopt);
  server.enqueue(test::ScriptedReply::json(200, me_reply({{"id", alice.id}, {"username", "alice"}}).dump()));
  auto verified = verify_session_account(*client, AccountCheck::reuse_bound);
  ASSERT_TRUE(verified.has_value());
  EXPECT_EQ(verified->account, alice);
  const test::RecordedRequest sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.target, "/api/me");
  EXPECT_EQ(sent.header("Cookie"), cookie_of(token_for(1)));
  // Reads the stored record itself and not the session's memory, which proves that the binding was
  // saved.
  EXPECT_EQ(secure_store::deserialize_saved(store->peek(login_target).value()).value().account, alice);
}

TEST_F(LifecycleTransport, ForceAsksEvenWhenAnAccountIsBoundAndTheHoldDoesNotStopIt) {
  // With alice already bound, reuse_bound would send nothing; the single request below is
  // therefore due to ask_service.
  store_login_state(token_for(1), now + 3600, alice);
  client->lifecycle_hold = true;
  server.enqueue(test::ScriptedReply::json(200, me_reply({{"id", alice.id}, {"username", "alice"}}).dump()));
  ASSERT_TRUE(verify_session_account(*client, AccountCheck::ask_service).has_value());
  EXPECT_EQ(server.request_count(), 1u);
}

// Pairs a scripted answer to the account query with the reply that verify_session_account must
// hand back as its error.
struct MeCase {
  const char* name;
  test::ScriptedReply reply;
  NativeResponse expected;
};

test::ScriptedReply me(int status, const json& body) { return test::ScriptedReply::json(status, body.dump()); }
test::ScriptedReply me_dropped() {
  test::ScriptedReply reply;
  reply.drop_before_head = true;
  return reply;
}

class MeReplies : public LifecycleTransport, public testing::WithParamInterface<MeCase> {};

TEST_P(MeReplies, BecomeTheReplyToAnswerAndBindNothing) {
  store_login_state(token_for(1), now + 3600, std::nullopt);
  server.enqueue(GetParam().reply);
  auto verified = verify_session_account(*client, AccountCheck::reuse_bound);
  ASSERT_FALSE(verified.has_value());
  EXPECT_EQ(verified.error(), GetParam().expected);
  // The record may be gone after a failed check. If it is still there, it must not have gained an
  // account.
  if (auto stored = store->peek(login_target)) {
    EXPECT_EQ(secure_store::deserialize_saved(*stored).value().account, std::nullopt);
  }
}

// A null account, a capitalised id, a body that is not JSON and a dropped connection all end as
// outcome_unknown. The 401 keeps its status, but its body is rebuilt from code and error alone:
// the extra field x is dropped.
INSTANTIATE_TEST_SUITE_P(
    SessionCheck, MeReplies,
    testing::Values(MeCase{"AccountNull", me(200, me_reply(nullptr)), outcome_unknown},
                    MeCase{"IdNotCanonical", me(200, me_reply({{"id", "ALICE"}, {"username", "alice"}})),
                           outcome_unknown},
                    MeCase{"NotJson", test::ScriptedReply::json(200, "<html>"), outcome_unknown},
                    MeCase{"TransportFailure", me_dropped(), outcome_unknown},
                    MeCase{"Unauthorized", me(401, {{"error", "请重新登录"}, {"code", "UNAUTHORIZED"}, {"x", 1}}),
                           NativeResponse{401, "application/json", R"({"code":"UNAUTHORIZED","error":"请重新登录"})"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(LifecycleTransport, ASignInWhileTheQueryIsOnTheWireComesBackAsTheNormalisedConflict) {
  store_login_state(token_for(1), now + 3600, std::nullopt);
  test::ScriptedReply reply = me(200, me_reply({{"id", alice.id}, {"username", "alice"}}));
  // Runs while the query is being served and takes the session lock itself, so
  // verify_session_account must not hold that lock while it waits for the service.
  reply.hook = [this](const test::RecordedRequest&) {
    auto session = lock_login_session(*client);
    ASSERT_TRUE(forget_login_state(*session));
    // The session now belongs to token 2, while the answer still on its way names the account for
    // token 1.
    ASSERT_TRUE(capture_login_state(*session, head_lines({session_set_cookie(token_for(2))}), now));
  };
  server.enqueue(reply);
  auto verified = verify_session_account(*client, AccountCheck::reuse_bound);
  ASSERT_FALSE(verified.has_value());
  EXPECT_EQ(verified.error().status, 409);
  EXPECT_EQ(verified.error().bytes, session_changed_reply().bytes);
  // The late answer must not attach alice to the new sign-in: the second token stays stored, with
  // no account.
  auto saved = secure_store::deserialize_saved(store->peek(login_target).value()).value();
  EXPECT_EQ(saved.token, token_for(2));
  EXPECT_EQ(saved.account, std::nullopt);
}

TEST_F(LifecycleTransport, AnAccountThatCannotBeBoundIsASessionChange) {
  const secure_store::SessionAccount bob{"7a1c2a4e-9b3d-4c5e-8f7a-0b1c2d3e4f5b", "bob"};
  // The record belongs to alice while the service names bob. Binding refuses a different id, and
  // that refusal is reported as a session change instead of replacing the owner.
  store_login_state(token_for(1), now + 3600, alice);
  server.enqueue(me(200, me_reply({{"id", bob.id}, {"username", bob.username}})));
  auto verified = verify_session_account(*client, AccountCheck::ask_service);
  ASSERT_FALSE(verified.has_value());
  EXPECT_EQ(verified.error(), lifecycle_error_reply("NATIVE_SESSION_CHANGED",
                                                    "会话已切换或账号归属未安全保存，请重新核对。", Outcome::known));
}

}  // namespace
}  // namespace corvala::backend
