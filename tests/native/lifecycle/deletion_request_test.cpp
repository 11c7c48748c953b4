/*
 * Runs account deletion requests against a scripted TLS service and an in-memory credential store,
 * and checks what is stored, held, sent and answered. Each test starts signed in, scripts the
 * service's reply, calls `request()` and then compares the answer with the lifecycle record, the
 * hold and the requests the server saw. The scripted handlers run on the server's thread while the
 * request waits, so they can look at the state in mid-flight or make later store writes fail.
 * Tests read what a handler captured only after `request()` has returned.
 */
#include "lifecycle/deletion_request.h"

#include "common/tokens.h"
#include "common/uuid.h"
#include "lifecycle/lifecycle_state.h"
#include "lifecycle/lifecycle_test.h"

namespace corvala::test {
namespace {

using nlohmann::json;

constexpr const char* password = "correct horse";

class DeletionRequestTest : public LifecycleTest {
 public:
  // Signs in before every test; those about an unbound or missing session then replace or remove
  // the stored login.
  void SetUp() override { installation->sign_in(); }

  backend::NativeResponse request(std::string_view current_password = password, bool confirmed = true) {
    return lifecycle::native_request_deletion(context(), current_password, confirmed);
  }

  // The service answers the deletion request with what `answer` makes of it.
  void answer_deletion(std::function<ScriptedReply(const json& body)> answer) {
    // `answer` is captured by copy because the handler is called long after this function has
    // returned.
    server.set_handler([answer](const RecordedRequest& request) {
      if (request.method == "POST" && request.target == "/api/account/deletion") {
        return answer(json::parse(request.body));
      }
      return ScriptedReply::json(404, R"({"error":"not scripted"})");
    });
  }

  // Counts deletions alone, so a question such as /api/me does not add to it. Tests that allow no
  // traffic at all check `request_count()` instead.
  std::size_t deletions_sent() const {
    std::size_t sent = 0;
    for (const auto& r : server.requests()) sent += r.target == "/api/account/deletion";
    return sent;
  }
};

// Echoes the identifier of the request: a confirmation that names another one is not accepted, as
// the OtherRequestId case shows.
ScriptedReply confirmed(const json& body) {
  return ScriptedReply::json(200, deletion_status(body["requestId"]).dump());
}

TEST_F(DeletionRequestTest, RecordsTheOperationAndHoldsRequestsBeforeTheServiceSeesIt) {
  std::optional<secure_store::LifecycleRecord> seen;
  bool held = false;
  answer_deletion([&](const json& body) {
    // On the server's thread, while the request is on the wire.
    seen = secure_store::deserialize_lifecycle_record(*memory->peek(installation->lifecycle_target())).value();
    // Sampled while the service still owes its reply. A record written or a hold set only after
    // sending would be missed here.
    held = hold();
    return confirmed(body);
  });

  const auto answer = request();

  ASSERT_TRUE(seen && seen->deletion);
  EXPECT_TRUE(held);
  const secure_store::DeletionOperation& stored = *seen->deletion;
  EXPECT_FALSE(stored.accepted);
  EXPECT_EQ(stored.accountId, account_id);
  EXPECT_TRUE(common::is_canonical_identifier(stored.requestId));
  // The version digit of a UUID sits at index 14, after eight digits, a hyphen, four digits and
  // another hyphen; 4 means randomly generated.
  EXPECT_EQ(stored.requestId[14], '4');
  EXPECT_TRUE(common::is_valid_operation_token(stored.token));

  ASSERT_EQ(server.request_count(), 1u);
  const RecordedRequest sent = server.requests()[0];
  // Compares the whole body, so an added field or another key order fails too.
  EXPECT_EQ(sent.body, R"({"confirmed":true,"currentPassword":"correct horse","receiptToken":")" + stored.token +
                           R"(","requestId":")" + stored.requestId + R"("})");
  EXPECT_EQ(sent.header("Cookie"), std::string("__Host-corvala_session=") + session_token);

  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(body(answer), sanitized_status(stored.requestId));
  EXPECT_EQ(answer.bytes, sanitized_status(stored.requestId).dump());  // keys in byte order, compact
  expect_deletion_settled();
  // The password goes to the service but must not remain in the stored record.
  EXPECT_EQ(memory->peek(installation->lifecycle_target()).value().find(password), std::string::npos);
}

// What a reply does to the stored operation. `removed` also lifts the hold; `kept` leaves the
// operation unaccepted and `accepted` marks it confirmed, both with the hold still on.
enum class Kept { removed, kept, accepted };

struct ReplyCase {
  const char* name;
  std::function<ScriptedReply(const json& body)> reply;
  std::uint16_t status;
  Kept operation;
  std::function<std::string(const json& request_body)> expected_body;  // nothing: not compared
};

// Carries an `extra` field and puts `error` first. The expected answers have neither, which shows
// that the answer is rebuilt from known fields instead of passed through.
ScriptedReply error_reply(int status) {
  return ScriptedReply::json(status, R"({"error":"拒绝","code":"SERVICE_SAYS","extra":1})");
}
std::function<std::string(const json&)> fixed(std::string text) {
  return [text](const json&) { return text; };
}

class DeletionReplies : public DeletionRequestTest, public testing::WithParamInterface<ReplyCase> {};

// An operation may be forgotten only when the reply proves that the service did not apply it. In
// this table that takes a 400, 401, 403, 404 or 422 with a readable JSON error; 409, 429, 500, a
// lost connection and a malformed confirmation all keep it.
TEST_P(DeletionReplies, RefuseKeepOrConfirmTheStoredOperation) {
  const ReplyCase& c = GetParam();
  json sent;
  answer_deletion([&](const json& body) {
    sent = body;
    return c.reply(body);
  });

  const auto answer = request();

  EXPECT_EQ(answer.status, c.status);
  if (c.expected_body) {
    EXPECT_EQ(answer.bytes, c.expected_body(sent));
  }
  // One request whatever the reply: even a lost connection is not retried.
  EXPECT_EQ(deletions_sent(), 1u);
  const auto after = record();
  switch (c.operation) {
    case Kept::removed:
      EXPECT_FALSE(after.deletion);
      EXPECT_FALSE(hold());
      break;
    case Kept::kept:
      ASSERT_TRUE(after.deletion);
      EXPECT_FALSE(after.deletion->accepted);
      // The kept operation must carry the identifier that was sent, or its outcome could not be
      // asked for later.
      EXPECT_EQ(after.deletion->requestId, sent.value("requestId", ""));
      EXPECT_TRUE(hold());
      break;
    case Kept::accepted:
      ASSERT_TRUE(after.deletion);
      EXPECT_TRUE(after.deletion->accepted);
      EXPECT_TRUE(hold());
      break;
  }
}

const std::string refused_body = R"({"code":"SERVICE_SAYS","error":"拒绝"})";

INSTANTIATE_TEST_SUITE_P(
    , DeletionReplies,
    testing::Values(
        ReplyCase{"Refused400", [](const json&) { return error_reply(400); }, 400, Kept::removed, fixed(refused_body)},
        ReplyCase{"Refused401", [](const json&) { return error_reply(401); }, 401, Kept::removed, fixed(refused_body)},
        ReplyCase{"Refused403", [](const json&) { return error_reply(403); }, 403, Kept::removed, fixed(refused_body)},
        ReplyCase{"Refused404", [](const json&) { return error_reply(404); }, 404, Kept::removed, fixed(refused_body)},
        ReplyCase{"Refused422", [](const json&) { return error_reply(422); }, 422, Kept::removed, fixed(refused_body)},
        ReplyCase{"RefusalWithoutJsonIsUnknown",
                  [](const json&) {
                    ScriptedReply reply;
                    reply.status = 400;
                    // The same status as Refused400 but no JSON, so it does not count as the
                    // service's refusal: the operation stays and the answer becomes 503.
                    reply.body = "<html>bad</html>";
                    return reply;
                  },
                  503, Kept::kept, fixed(outcome_unknown_body)},
        ReplyCase{"Conflict409", [](const json&) { return error_reply(409); }, 409, Kept::kept, fixed(refused_body)},
        ReplyCase{"TooMany429", [](const json&) { return error_reply(429); }, 429, Kept::kept, fixed(refused_body)},
        ReplyCase{"ServerError500", [](const json&) { return error_reply(500); }, 500, Kept::kept,
                  fixed(R"({"code":"SERVICE_SAYS","error":"拒绝","outcomeUnknown":true})")},
        ReplyCase{"TransportFailure",
                  [](const json&) {
                    ScriptedReply reply;
                    // The service read the request and then hung up, so the client cannot tell
                    // whether the deletion was applied.
                    reply.drop_before_head = true;
                    return reply;
                  },
                  503, Kept::kept, fixed(outcome_unknown_body)},
        ReplyCase{"OtherRequestId",
                  [](const json&) {
                    // A well-formed confirmation of some other request says nothing about this
                    // one.
                    return ScriptedReply::json(200, deletion_status("9b2c1a7e-0000-4000-8000-000000000001").dump());
                  },
                  503, Kept::kept, fixed(outcome_unknown_body)},
        ReplyCase{"UnknownState",
                  [](const json& body) {
                    // The identifier matches but the state is not one the client accepts, so even
                    // a 200 leaves the outcome unknown.
                    return ScriptedReply::json(200, deletion_status(body["requestId"], "done").dump());
                  },
                  503, Kept::kept, fixed(outcome_unknown_body)},
        ReplyCase{"Confirmed", confirmed, 200, Kept::accepted,
                  [](const json& body) { return sanitized_status(body["requestId"]).dump(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// `accepted` tells whether the input passes the check and the request goes out; it is not the
// record's flag of that name.
struct InputCase {
  const char* name;
  std::string password;
  bool confirmed;
  bool accepted;
};

class DeletionInput : public DeletionRequestTest, public testing::WithParamInterface<InputCase> {};

TEST_P(DeletionInput, IsCheckedBeforeAnythingIsStoredOrSent) {
  answer_deletion(confirmed);
  // Counted beforehand, so that only writes made by the request itself matter, whatever the set-up
  // stored.
  const auto writes = installation->store->calls(StoreOperation::write, installation->lifecycle_target());

  const auto answer = request(GetParam().password, GetParam().confirmed);

  if (GetParam().accepted) {
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(deletions_sent(), 1u);
  } else {
    EXPECT_EQ(answer.status, 503);
    // The outcome is reported as known, because input refused here was never sent.
    EXPECT_EQ(answer.bytes,
              R"({"code":"INVALID_INPUT","error":"请填写当前密码并确认注销共同账号。","outcomeUnknown":false})");
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(installation->store->calls(StoreOperation::write, installation->lifecycle_target()), writes);
  }
}

std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The limit is 128 characters, not bytes: 128 four-byte characters take 512 bytes and pass, while
// 129 ASCII letters take 129 bytes and are refused.
INSTANTIATE_TEST_SUITE_P(
    , DeletionInput,
    testing::Values(InputCase{"NotConfirmed", password, false, false}, InputCase{"EmptyPassword", "", true, false},
                    InputCase{"AsciiOverTheLimit", std::string(129, 'p'), true, false},
                    InputCase{"AsciiAtTheLimit", std::string(128, 'p'), true, true},
                    InputCase{"FourByteCharactersAtTheLimit", repeat("\xF0\x9F\x98\x80", 128), true, true},
                    InputCase{"SurroundingSpacesKept", " pw ", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeletionRequestTest, APasswordIsSentUntrimmed) {
  json sent;
  answer_deletion([&](const json& body) {
    sent = body;
    return confirmed(body);
  });
  request(" pw ");
  EXPECT_EQ(sent["currentPassword"], " pw ");
}

// A stored deletion blocks a new one whether or not it was accepted, since replacing it would lose
// the identifier and token of the first.
TEST_F(DeletionRequestTest, AStoredDeletionOrRecoveryRequiredRefusesWithoutAskingAnyone) {
  for (const bool accepted : {false, true}) {
    auto stored = secure_store::empty_lifecycle_record(installation->lifecycle_scope);
    stored.deletion = secure_store::DeletionOperation{"1b4e28ba-2fa1-41d2-883f-0016d3cca427",
                                                      std::string(42, 'A') + "Q", accepted, account_id};
    installation->store_record(stored);
    const auto answer = request();
    EXPECT_EQ(answer.bytes,
              R"({"code":"DEVICE_RECOVERY_PENDING","error":"请先查询当前安全申请。","outcomeUnknown":true})");
    EXPECT_EQ(record(), stored);
  }
  // With the record gone, only `recovery_required` can cause the refusal below; the stored
  // deletion would give the same code.
  memory->remove(installation->lifecycle_target());
  installation->recovery_required = true;
  EXPECT_EQ(body(request())["code"], "DEVICE_RECOVERY_PENDING");
  EXPECT_EQ(server.request_count(), 0u);
}

// Both obstacles are present at once, so the answer shows which is checked first. A lone brace is
// not valid JSON.
TEST_F(DeletionRequestTest, AnUnreadableRecordComesBeforeRecoveryRequired) {
  installation->recovery_required = true;
  memory->put(installation->lifecycle_target(), "{");
  EXPECT_EQ(request().bytes, storage_unavailable_body);
  EXPECT_EQ(server.request_count(), 0u);
}

// A clean-up still due from earlier is not a pending operation and must not block the request as a
// stored deletion does.
TEST_F(DeletionRequestTest, ACleanupPendingInTheRecordDoesNotStopTheRequest) {
  auto stored = secure_store::empty_lifecycle_record(installation->lifecycle_scope);
  stored.cleanupPending = true;
  installation->store_record(stored);
  answer_deletion(confirmed);
  EXPECT_EQ(request().status, 200);
  EXPECT_EQ(deletions_sent(), 1u);
}

TEST_F(DeletionRequestTest, AnOperationThatCannotBeStoredIsNeverSent) {
  // A message returned from the `before` hook makes the write fail, and nullopt lets the call go
  // on. Only writes of the lifecycle record are hit, so the login can still be read.
  installation->store->before = [target = installation->lifecycle_target()](const StoreCall& call) {
    return call.operation == StoreOperation::write && call.target == target ? std::optional<std::string>("locked")
                                                                            : std::nullopt;
  };
  // Starts from a known value, so the check at the end shows that the failed request leaves no
  // hold behind.
  installation->client->lifecycle_hold = false;

  EXPECT_EQ(request().bytes, storage_unavailable_body);

  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_FALSE(hold());
}

TEST_F(DeletionRequestTest, ARefusalWhoseRemovalCannotBeStoredKeepsTheOperationAndTheHold) {
  answer_deletion([&](const json&) {
    // Armed from inside the handler, when the write that records the operation is already done.
    // The next write, which would remove it after the 404, is the one that fails.
    installation->store->before = [target = installation->lifecycle_target()](const StoreCall& call) {
      return call.operation == StoreOperation::write && call.target == target ? std::optional<std::string>("locked")
                                                                              : std::nullopt;
    };
    return error_reply(404);
  });

  EXPECT_EQ(request().bytes, storage_unavailable_body);

  installation->store->before = nullptr;
  // The service refused, but the store still names the operation, so the hold has to stay on to
  // agree with it.
  EXPECT_TRUE(record().deletion);
  EXPECT_TRUE(hold());
}

TEST_F(DeletionRequestTest, AConfirmationThatCannotBeStoredResetsTheLoginAndReportsTheCleanupPending) {
  answer_deletion([&](const json& body) {
    // As with the refusal, the operation is stored by now and the write that fails is the one
    // marking it accepted.
    installation->store->before = [target = installation->lifecycle_target()](const StoreCall& call) {
      return call.operation == StoreOperation::write && call.target == target ? std::optional<std::string>("locked")
                                                                              : std::nullopt;
    };
    return confirmed(body);
  });

  const auto answer = request();

  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.bytes, cleanup_pending_body);
  installation->store->before = nullptr;
  // The record still says unaccepted, yet the login is removed and the hold stays: a confirmed
  // deletion ends the session even when the store cannot note it.
  EXPECT_FALSE(record().deletion->accepted);
  EXPECT_FALSE(memory->peek(installation->login_target()));
  EXPECT_TRUE(hold());
}

TEST_F(DeletionRequestTest, AFailedCleanupIsReportedAndFinishedLaterWithoutSendingAgain) {
  answer_deletion(confirmed);
  // The web view cannot clear its data, so the deletion is accepted while its clean-up stays due.
  installation->web_view = WebViewBehaviour::window_closed;

  const auto answer = request();

  EXPECT_EQ(answer.bytes, cleanup_pending_body);
  EXPECT_TRUE(record().deletion->accepted);
  EXPECT_TRUE(record().cleanupPending);

  installation->web_view = WebViewBehaviour::clears;
  // Asking for the state is what finishes the clean-up, now that the web view can clear.
  const auto state = lifecycle::native_lifecycle_state(context());
  EXPECT_EQ(body(state)["cleanupPending"], false);
  // Finishing the clean-up does not remove the accepted deletion, which is still reported as
  // pending.
  EXPECT_EQ(body(state)["deletionPending"], true);
  EXPECT_FALSE(record().cleanupPending);
  EXPECT_EQ(deletions_sent(), 1u);
}

TEST_F(DeletionRequestTest, AnUnboundSessionAsksTheServiceWhoIsSignedInFirst) {
  // A login that expires an hour from now and names no account in its last field, so the client
  // has to learn the account from the service.
  const secure_store::Saved unbound{1,
                                    installation->login_scope,
                                    "__Host-corvala_session",
                                    session_token,
                                    static_cast<std::uint64_t>(std::time(nullptr)) + 3600,
                                    std::nullopt};
  memory->put(installation->login_target(), secure_store::serialize_saved(unbound).value().view());
  // Replaces the usual script, which would answer /api/me with 404.
  server.set_handler([](const RecordedRequest& request) {
    if (request.target == "/api/me") {
      return ScriptedReply::json(200, R"({"account":{"id":")" + std::string(account_id) + R"(","username":"alice"}})");
    }
    return confirmed(json::parse(request.body));
  });

  EXPECT_EQ(request().status, 200);

  const auto requests = server.requests();
  // The order matters: the account must be known before the operation is recorded, as the record
  // carries its identifier.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/api/me");
  EXPECT_EQ(requests[1].target, "/api/account/deletion");
  EXPECT_EQ(record().deletion->accountId, account_id);
}

TEST_F(DeletionRequestTest, ASessionTheServiceDoesNotKnowIsAnsweredWithoutRecordingAnything) {
  // Undoes the sign-in from the set-up, leaving no stored session.
  memory->remove(installation->login_target());
  server.enqueue(ScriptedReply::json(401, R"({"error":"请先登录"})"));

  const auto answer = request();

  EXPECT_EQ(answer.status, 401);
  // The 401 comes before an operation exists, so there is nothing to settle later.
  EXPECT_FALSE(record().deletion);
  EXPECT_EQ(deletions_sent(), 0u);
}

}  // namespace
}  // namespace corvala::test
