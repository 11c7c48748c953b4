/*
 * Drives native_resolve_unknown, which asks the server what became of a deletion request whose
 * answer was lost. A case stores a deletion operation in the installation's lifecycle record,
 * scripts the server's reply, resolves, and then compares the answer, the record, the hold flag
 * and the number of requests. A reply of closed-without-applying drops an operation not yet
 * accepted, and a complete applied reply starts the clean-up. The unclear replies and the service
 * error tried here leave the record as it was, so the question can be asked again.
 */
#include "lifecycle/unknown_outcome.h"

#include "lifecycle/deletion_request.h"
#include "lifecycle/lifecycle_state.h"
#include "lifecycle/lifecycle_test.h"

namespace corvala::test {
namespace {

using nlohmann::json;

// 43 characters of six bits hold 258 bits, two more than 32 bytes need. 'Q' has the value 16 in
// base64, so its two spare low bits are zero.
const std::string outcome_receipt = std::string(42, 'D') + "Q";
constexpr const char* retired_body =
    R"({"code":"DEVICE_BINDING_RETIRED","error":"设备绑定与换绑恢复已停用，请使用手机号和密码登录。"})";

class UnknownOutcomeTest : public LifecycleTest {
 public:
  void SetUp() override { installation->sign_in(); }

  // Starts from the empty record of this scope, so the deletion is the one thing pending. The
  // stored record is returned for tests that later check that nothing changed.
  secure_store::LifecycleRecord with_deletion(bool accepted) {
    auto stored = secure_store::empty_lifecycle_record(installation->lifecycle_scope);
    stored.deletion = secure_store::DeletionOperation{request_id, outcome_receipt, accepted, account_id};
    installation->store_record(stored);
    return stored;
  }
  backend::NativeResponse resolve(std::string_view kind = "account-deletion") {
    return lifecycle::native_resolve_unknown(context(), kind);
  }
};

TEST_F(UnknownOutcomeTest, QueriesWithTheStoredOperationWithoutACookie) {
  with_deletion(false);
  server.enqueue(ScriptedReply::json(200, R"({"state":"closed-without-applying"})"));

  resolve();

  // An assertion that stops the test, because the next line takes the first request by index.
  ASSERT_EQ(server.request_count(), 1u);
  const RecordedRequest sent = server.requests()[0];
  EXPECT_EQ(sent.target, "/api/lifecycle/request-outcome");
  // The record's token travels as queryToken. The comparison is byte for byte, so the keys must
  // stay in alphabetical order, as nlohmann::json writes them by default.
  EXPECT_EQ(sent.body, R"({"closeIfMissing":true,"kind":"account-deletion","queryToken":")" + outcome_receipt +
                           R"(","requestId":")" + request_id + R"("})");
  EXPECT_FALSE(sent.header("Cookie"));
}

TEST_F(UnknownOutcomeTest, ClosedWithoutApplyingForgetsTheOperationAndReleasesTheHold) {
  with_deletion(false);
  // Set by hand, so that the released hold checked at the end is a real change.
  installation->client->lifecycle_hold = true;
  // The kind of the reply is not looked at for this state.
  server.enqueue(ScriptedReply::json(200, R"({"state":"closed-without-applying","kind":"device-recovery"})"));

  const auto answer = resolve();

  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.bytes, R"({"state":"closed-without-applying"})");
  EXPECT_FALSE(record().deletion);
  EXPECT_FALSE(hold());
}

TEST_F(UnknownOutcomeTest, ClosedKeepsTheHoldWhileSomethingElseIsPending) {
  // Each round turns on one other reason for the hold: 0 the record's cleanupPending, 1
  // restart_required, 2 recovery_required.
  for (const int pending : {0, 1, 2}) {
    // Stored anew in each round, because the reply of the round before made the client forget the
    // deletion.
    auto stored = with_deletion(false);
    stored.cleanupPending = pending == 0;
    installation->store_record(stored);
    installation->restart_required = pending == 1;
    installation->recovery_required = pending == 2;
    server.enqueue(ScriptedReply::json(200, R"({"state":"closed-without-applying"})"));

    EXPECT_EQ(resolve().status, 200);
    EXPECT_TRUE(hold()) << pending;
  }
}

TEST_F(UnknownOutcomeTest, ClosedForAnAcceptedDeletionIsAContradictionAndChangesNothing) {
  // Accepted is already true here, so a reply saying that the request was never applied cannot be
  // believed.
  const auto stored = with_deletion(true);
  server.enqueue(ScriptedReply::json(200, R"({"state":"closed-without-applying"})"));
  EXPECT_EQ(resolve().bytes, outcome_unknown_body);
  EXPECT_EQ(record(), stored);
}

TEST_F(UnknownOutcomeTest, AppliedAcceptsTheDeletionAndRunsTheCleanup) {
  with_deletion(false);
  installation->client->lifecycle_hold = false;
  server.enqueue(ScriptedReply::json(
      200, json{{"state", "applied"}, {"kind", "account-deletion"}, {"deletion", deletion_status(request_id)}}.dump()));

  const auto answer = resolve();

  EXPECT_EQ(answer.status, 200);
  // The status in the answer is the sanitized one, not the one the server sent. Comparing dumped
  // text also fixes the key order.
  EXPECT_EQ(
      answer.bytes,
      json({{"deletion", sanitized_status(request_id)}, {"kind", "account-deletion"}, {"state", "applied"}}).dump());
  expect_deletion_settled();
  EXPECT_EQ(installation->web_view_clearings, 1);
}

// The name becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores. The reply is a std::string because dump() returns a temporary that a bare pointer
// would outlive.
struct OpenCase {
  const char* name;
  std::string reply;
};

class StillOpen : public UnknownOutcomeTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(StillOpen, AnswersOutcomeUnknownAndChangesNothing) {
  const auto stored = with_deletion(false);
  server.enqueue(ScriptedReply::json(200, GetParam().reply));
  EXPECT_EQ(resolve().bytes, outcome_unknown_body);
  EXPECT_EQ(record(), stored);
  EXPECT_EQ(installation->web_view_clearings, 0);
}

// The first four replies say applied but fail on one point each: no kind, another kind, no
// deletion status, or a status for another request. So the kind matters here, although it is
// ignored for closed-without-applying. The other three have a state that is undecided, of the
// wrong type, or not inside an object.
INSTANTIATE_TEST_SUITE_P(
    , StillOpen,
    testing::Values(
        OpenCase{"AppliedWithoutKind", json{{"state", "applied"}, {"deletion", deletion_status(request_id)}}.dump()},
        OpenCase{
            "AppliedForAnotherKind",
            json{{"state", "applied"}, {"kind", "device-recovery"}, {"deletion", deletion_status(request_id)}}.dump()},
        OpenCase{"AppliedWithoutDeletion", R"({"state":"applied","kind":"account-deletion"})"},
        OpenCase{"AppliedForAnotherRequest", json{{"state", "applied"},
                                                  {"kind", "account-deletion"},
                                                  {"deletion", deletion_status("9b2c1a7e-0000-4000-8000-000000000001")}}
                                                 .dump()},
        OpenCase{"Pending", R"({"state":"pending"})"}, OpenCase{"StateIsANumber", R"({"state":1})"},
        OpenCase{"NotAnObject", R"(["applied"])"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnknownOutcomeTest, AServiceErrorIsPassedOnAndTheOperationStays) {
  // Kept to show that even a 404 does not count as proof that the request was never taken: the
  // record must come out equal.
  const auto stored = with_deletion(false);
  server.enqueue(ScriptedReply::json(404, R"({"error":"没有这个申请"})"));
  const auto answer = resolve();
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.bytes, R"({"error":"没有这个申请"})");
  EXPECT_EQ(record(), stored);
}

TEST_F(UnknownOutcomeTest, KindsAreComparedExactlyAfterTheRecordLoaded) {
  with_deletion(false);
  for (const char* kind : {"Account-Deletion", "", "account-deletion "}) {
    EXPECT_EQ(resolve(kind).bytes, R"({"code":"INVALID_INPUT","error":"申请类型无效。","outcomeUnknown":false})");
  }
  // A lone brace is not valid JSON. The same wrong kind now gives the storage error instead of
  // INVALID_INPUT, which shows that the record is loaded before the kind is checked.
  memory->put(installation->lifecycle_target(), "{");
  EXPECT_EQ(resolve("Account-Deletion").bytes, storage_unavailable_body);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(UnknownOutcomeTest, NothingStoredIsNotFoundAndSendsNothing) {
  EXPECT_EQ(
      resolve().bytes,
      R"({"code":"NATIVE_OPERATION_NOT_FOUND","error":"本机没有可核对的原申请凭据，不能推定服务端未受理。","outcomeUnknown":false})");
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(UnknownOutcomeTest, DeviceRecoveryIsRetiredEvenWhileTheLockIsHeldAndTheStoreUnreadable) {
  memory->put(installation->lifecycle_target(), "{");
  // The 410 must come without waiting for this lock and without reading the broken record.
  std::lock_guard busy(installation->lifecycle_lock);
  const auto answer = resolve("device-recovery");
  EXPECT_EQ(answer.status, 410);
  EXPECT_EQ(answer.bytes, retired_body);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(UnknownOutcomeTest, ATransportFailureSurvivesARestartAndIsResolvedWithoutResending) {
  // The deletion request reaches the server but its connection drops before any response head, so
  // the client cannot tell whether it was applied. The later query gets a proper reply.
  server.set_handler([](const RecordedRequest& request) {
    if (request.target == "/api/account/deletion") {
      ScriptedReply lost;
      lost.drop_before_head = true;
      return lost;
    }
    return ScriptedReply::json(200, R"({"state":"closed-without-applying"})");
  });
  EXPECT_EQ(lifecycle::native_request_deletion(context(), "pw", true).bytes, outcome_unknown_body);

  restart();
  EXPECT_FALSE(hold());  // a new process starts without the hold...
  auto state = lifecycle::native_lifecycle_state(context());
  EXPECT_EQ(body(state)["deletionPending"], true);
  EXPECT_TRUE(hold());  // ...and the lifecycle state puts it back
  // Refused because of the stored operation, and without a request: the count of two further down
  // would otherwise be three.
  EXPECT_EQ(body(lifecycle::native_request_deletion(context(), "pw", true))["code"], "DEVICE_RECOVERY_PENDING");

  EXPECT_EQ(resolve().bytes, R"({"state":"closed-without-applying"})");
  state = lifecycle::native_lifecycle_state(context());
  EXPECT_EQ(body(state)["deletionPending"], false);
  EXPECT_FALSE(hold());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/api/account/deletion");
  EXPECT_EQ(requests[1].target, "/api/lifecycle/request-outcome");
  // The query carries the identifier of the first request, so it was stored before the reply was
  // lost and survived the restart.
  EXPECT_EQ(json::parse(requests[1].body)["requestId"], json::parse(requests[0].body)["requestId"]);
}

TEST_F(UnknownOutcomeTest, LifecycleCommandsRunOneAtATime) {
  with_deletion(false);
  std::atomic<bool> inside{false};
  std::atomic<bool> overlapped{false};
  server.set_handler([&](const RecordedRequest&) {
    // exchange returns the earlier value, so true means that another request was still being
    // handled. The sleep widens the window in which an overlap would show.
    if (inside.exchange(true)) overlapped = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    inside = false;
    // Pending keeps the operation in the record, so each of the four callers still finds it and
    // sends its own query. A closing reply would leave the later callers with nothing to ask
    // about.
    return ScriptedReply::json(200, R"({"state":"pending"})");
  });
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) callers.emplace_back([&] { resolve(); });
  // The threads use the flags and the fixture by reference, so all must end before the results are
  // read.
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(server.request_count(), 4u);
  EXPECT_FALSE(overlapped);
}

}  // namespace
}  // namespace corvala::test
