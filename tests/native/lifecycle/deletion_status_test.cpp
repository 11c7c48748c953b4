/*
 * Checks how a query for a recorded account deletion treats the stored record, the request hold
 * and the local login. The fixture signs in first; a test then stores a record, scripts the
 * server's reply and calls query(). A valid reply must mark the deletion accepted and clean up
 * this machine, while an unusable one must leave the record unchanged. Replies and store hooks
 * have to be in place before query() runs.
 */
#include "lifecycle/deletion_status.h"

#include "lifecycle/lifecycle_test.h"

namespace corvala::test {
namespace {

using nlohmann::json;

// 43 characters, none of which JSON would escape, so the expected request body can be spliced
// together as plain text.
const std::string status_receipt = std::string(42, 'C') + "Q";

class DeletionStatusTest : public LifecycleTest {
 public:
  void SetUp() override { installation->sign_in(); }

  // Returns the record it stored, so a test can compare the store with it later. Passing
  // std::nullopt records a deletion with no account.
  secure_store::LifecycleRecord with_deletion(bool accepted, std::optional<std::string> account = account_id) {
    auto stored = secure_store::empty_lifecycle_record(installation->lifecycle_scope);
    stored.deletion = secure_store::DeletionOperation{request_id, status_receipt, accepted, std::move(account)};
    installation->store_record(stored);
    return stored;
  }
  backend::NativeResponse query() { return lifecycle::native_deletion_status(context()); }
};

TEST_F(DeletionStatusTest, NothingRecordedAnswersNullAndSendsNothing) {
  installation->client->lifecycle_hold = false;
  const auto answer = query();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.bytes, "null");
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_FALSE(hold());
}

TEST_F(DeletionStatusTest, AValidAnswerAcceptsTheDeletionAndCleansUp) {
  with_deletion(false);
  server.enqueue(ScriptedReply::json(200, deletion_status(request_id, "erasing").dump()));

  const auto answer = query();

  EXPECT_EQ(answer.status, 200);
  // The reply's unknownExtra must be gone and its two absent dates must appear as null. Comparing
  // text works because nlohmann::json keeps object keys sorted.
  EXPECT_EQ(answer.bytes, sanitized_status(request_id, "erasing").dump());
  ASSERT_EQ(server.request_count(), 1u);
  const RecordedRequest sent = server.requests()[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/api/account/deletion/status");
  EXPECT_EQ(sent.body, R"({"receiptToken":")" + status_receipt + R"("})");
  EXPECT_FALSE(sent.header("Cookie"));  // works after every session of the account has ended
  expect_deletion_settled();
}

TEST_F(DeletionStatusTest, EveryValidAnswerRunsTheWholeCleanupAgain) {
  // The record is already accepted, yet the clearing count must reach 1 and then 2: an earlier
  // acceptance is no reason to skip the cleanup.
  with_deletion(true);
  for (int call = 1; call <= 2; ++call) {
    server.enqueue(ScriptedReply::json(200, deletion_status(request_id).dump()));
    EXPECT_EQ(query().status, 200);
    EXPECT_EQ(installation->web_view_clearings, call);
  }
}

struct UnsettledCase {
  const char* name;
  ScriptedReply reply;
  std::uint16_t status;
  std::string body;
};

ScriptedReply dropped() {
  ScriptedReply reply;
  reply.drop_before_head = true;
  return reply;
}

class UnsettledStatus : public DeletionStatusTest, public testing::WithParamInterface<UnsettledCase> {};

TEST_P(UnsettledStatus, LeavesTheRecordAsItWasAndHoldsRequests) {
  const auto stored = with_deletion(false);
  // Lowered first, so the raised hold checked below must come from the query.
  installation->client->lifecycle_hold = false;
  server.enqueue(GetParam().reply);

  const auto answer = query();

  EXPECT_EQ(answer.status, GetParam().status);
  EXPECT_EQ(answer.bytes, GetParam().body);
  EXPECT_EQ(record(), stored);
  EXPECT_TRUE(hold());
  EXPECT_EQ(installation->web_view_clearings, 0);
}

// The last case sends request_id itself in capitals and is still refused, so ids are compared with
// case. Unusable content under status 200 becomes 503, while the 404 keeps its own status and
// code.
INSTANTIATE_TEST_SUITE_P(
    , UnsettledStatus,
    testing::Values(
        UnsettledCase{"NoReply", dropped(), 503, outcome_unknown_body},
        UnsettledCase{"ServiceError", ScriptedReply::json(404, R"({"error":"没有这个申请","code":"NOT_FOUND"})"), 404,
                      R"({"code":"NOT_FOUND","error":"没有这个申请"})"},
        UnsettledCase{"NotJson", ScriptedReply::json(200, "ok"), 503, outcome_unknown_body},
        UnsettledCase{"OtherRequestId",
                      ScriptedReply::json(200, deletion_status("9b2c1a7e-0000-4000-8000-000000000001").dump()), 503,
                      outcome_unknown_body},
        UnsettledCase{"RequestIdInCapitals",
                      ScriptedReply::json(200, deletion_status("1B4E28BA-2FA1-41D2-883F-0016D3CCA427").dump()), 503,
                      outcome_unknown_body}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeletionStatusTest, AnOperationWithoutAccountStaysDueAfterClearingTheMachine) {
  with_deletion(false, std::nullopt);
  server.enqueue(ScriptedReply::json(200, deletion_status(request_id).dump()));

  const auto answer = query();

  EXPECT_EQ(answer.bytes, cleanup_pending_body);
  const auto after = record();
  EXPECT_TRUE(after.deletion->accepted);
  EXPECT_TRUE(after.cleanupPending);
  EXPECT_TRUE(after.cleanupOwnerUnknown);
  EXPECT_EQ(installation->web_view_clearings, 1);
}

TEST_F(DeletionStatusTest, AnAcceptanceThatCannotBeStoredForgetsTheLoginAndSkipsTheCleanup) {
  const auto stored = with_deletion(false);
  server.set_handler([&](const RecordedRequest&) {
    // Installed while the server is answering, so the hook can only fail writes made after the
    // request went out. It copies the target because it runs after this handler has returned.
    installation->store->before = [target = installation->lifecycle_target()](const StoreCall& call) {
      return call.operation == StoreOperation::write && call.target == target ? std::optional<std::string>("locked")
                                                                              : std::nullopt;
    };
    return ScriptedReply::json(200, deletion_status(request_id).dump());
  });

  EXPECT_EQ(query().bytes, cleanup_pending_body);

  installation->store->before = nullptr;
  EXPECT_EQ(record(), stored);
  // Removal is a separate store operation that the hook lets through, so the login goes although
  // the record still says not accepted.
  EXPECT_FALSE(memory->peek(installation->login_target()));
  EXPECT_EQ(installation->web_view_clearings, 0);
}

TEST_F(DeletionStatusTest, AnUnreadableRecordSendsNothing) {
  // Parses as JSON but is an array, not a record.
  memory->put(installation->lifecycle_target(), "[]");
  EXPECT_EQ(query().bytes, storage_unavailable_body);
  EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
}  // namespace corvala::test
