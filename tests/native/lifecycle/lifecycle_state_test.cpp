/*
 * Checks what the lifecycle state command reports and how it sets the request hold. Tests prepare
 * a stored record and the installation's flags, put the hold in a known position, call the command
 * and compare the answer with the hold and the store afterwards. A pending cleanup is retried
 * inside the command, so asking for the state can also change the record. Failures to read storage
 * must answer 503.
 */
#include "lifecycle/lifecycle_state.h"

#include "lifecycle/lifecycle_test.h"

namespace corvala::test {
namespace {

using secure_store::DeletionOperation;
using secure_store::LifecycleRecord;

// Not yet accepted, which is already enough for the state to report a deletion and hold requests.
const DeletionOperation pending_deletion{"1b4e28ba-2fa1-41d2-883f-0016d3cca427", std::string(42, 'A') + "Q", false,
                                         account_id};

class LifecycleStateTest : public LifecycleTest {
 protected:
  LifecycleRecord empty() { return secure_store::empty_lifecycle_record(installation->lifecycle_scope); }
};

// One row: the three inputs that are set up before the call, then the hold the command must leave
// behind.
struct FlagCase {
  const char* name;
  bool deletion;
  bool restart_required;
  bool verification_pending;
  bool expected_hold;
};

class LifecycleStateFlags : public LifecycleStateTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(LifecycleStateFlags, ReportsTheRecordAndFlagsAndRecomputesTheHold) {
  const FlagCase& c = GetParam();
  if (c.deletion) {
    LifecycleRecord record = empty();
    record.deletion = pending_deletion;
    installation->store_record(record);
  }
  installation->restart_required = c.restart_required;
  installation->verification_pending = c.verification_pending;
  // Starts at the opposite of the expected value, so a command that never touched the hold would
  // fail. DeletionRecorded expects true and therefore starts from false.
  installation->client->lifecycle_hold = !c.expected_hold;

  const auto answer = lifecycle::native_lifecycle_state(context());

  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.contentType, "application/json");
  // Compared as exact text, so the keys must stay in alphabetical order and an added field breaks
  // these cases.
  const std::string expected = std::string(R"({"canVerifyOriginal":false,"cleanupPending":false,"deletionPending":)") +
                               (c.deletion ? "true" : "false") + R"(,"mode":"ready","platform":"windows",)" +
                               R"("recoveryPending":false,"restartRequired":)" +
                               (c.restart_required ? "true" : "false") + R"(,"verificationPending":)" +
                               (c.verification_pending ? "true" : "false") + "}";
  EXPECT_EQ(answer.bytes, expected);
  EXPECT_EQ(hold(), c.expected_hold);
  EXPECT_EQ(server.request_count(), 0u);
}

// The hold is up when a deletion is recorded or a restart is required; a pending verification
// alone does not raise it.
INSTANTIATE_TEST_SUITE_P(, LifecycleStateFlags,
                         testing::Values(FlagCase{"NothingRecorded", false, false, false, false},
                                         FlagCase{"DeletionRecorded", true, false, false, true},
                                         FlagCase{"RestartRequired", false, true, false, true},
                                         FlagCase{"VerificationPendingAloneKeepsRequestsFlowing", false, false, true,
                                                  false},
                                         FlagCase{"EverythingAtOnce", true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleStateTest, RecoveryRequiredAnswersStorageUnavailableAndLeavesTheHold) {
  installation->recovery_required = true;
  // Both starting values are tried, since a single one could match a hold the command had set
  // itself.
  for (const bool held : {true, false}) {
    installation->client->lifecycle_hold = held;
    const auto answer = lifecycle::native_lifecycle_state(context());
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.bytes, storage_unavailable_body);
    EXPECT_EQ(hold(), held);
  }
}

TEST_F(LifecycleStateTest, UnreadableRecordAnswersStorageUnavailableAndKeepsTheStoredText) {
  // Well-formed JSON that is still not a usable record. The text must survive the call, neither
  // replaced by an empty record nor removed.
  const std::string corrupt = R"({"version":1})";
  memory->put(installation->lifecycle_target(), corrupt);
  installation->client->lifecycle_hold = false;

  const auto answer = lifecycle::native_lifecycle_state(context());

  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.bytes, storage_unavailable_body);
  EXPECT_FALSE(hold());
  EXPECT_EQ(memory->peek(installation->lifecycle_target()), corrupt);
}

TEST_F(LifecycleStateTest, PendingCleanupIsFinishedAndTheHoldFollowsTheDeletion) {
  for (const bool deletion : {false, true}) {
    LifecycleRecord record = empty();
    record.cleanupPending = true;
    if (deletion) record.deletion = pending_deletion;
    installation->store_record(record);
    installation->client->lifecycle_hold = !deletion;

    const auto answer = lifecycle::native_lifecycle_state(context());

    EXPECT_EQ(body(answer)["cleanupPending"], false);
    EXPECT_EQ(body(answer)["deletionPending"], deletion);
    EXPECT_EQ(hold(), deletion);
    // The local variable hides the fixture's record() method, hence this->. It reloads the record
    // to show that the finished cleanup was stored, not just reported.
    EXPECT_FALSE(this->record().cleanupPending);
  }
}

TEST_F(LifecycleStateTest, FailedCleanupRetryReportsItPendingAndHoldsRequests) {
  LifecycleRecord record = empty();
  record.cleanupPending = true;
  installation->store_record(record);
  // Makes clearing the web view fail, so the cleanup cannot finish and the hold must rise without
  // any deletion recorded.
  installation->web_view = WebViewBehaviour::window_closed;
  installation->client->lifecycle_hold = false;

  for (int call = 0; call < 2; ++call) {  // retried, and failing again, on every call
    const auto answer = lifecycle::native_lifecycle_state(context());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(body(answer)["cleanupPending"], true);
    EXPECT_EQ(body(answer)["deletionPending"], false);
    EXPECT_TRUE(hold());
    EXPECT_TRUE(this->record().cleanupPending);
  }
  EXPECT_EQ(installation->web_view_clearings, 2);
}

TEST_F(LifecycleStateTest, RecordUnreadableAfterTheRetryAnswersStorageUnavailableWithTheHoldSet) {
  LifecycleRecord record = empty();
  record.cleanupPending = true;
  installation->store_record(record);
  installation->client->lifecycle_hold = false;
  // The clean-up's last read-back succeeds; the command's own reload after it does not.
  const std::size_t reads_before = installation->store->calls(StoreOperation::read, installation->lifecycle_target());
  // Call numbers keep counting from the setup, hence the offset: with 2 earlier reads, the command
  // makes reads 3 to 7 and number 7 fails. An extra or dropped read in the command or its cleanup
  // would move the failure to another step, so the 5 must change with it.
  installation->store->before = [&, target = installation->lifecycle_target()](const StoreCall& call) {
    // reads: the command's load, the clean-up's load, two read-backs, then the reload
    return call.operation == StoreOperation::read && call.target == target && call.number == reads_before + 5
               ? std::optional<std::string>("locked")
               : std::nullopt;
  };

  const auto answer = lifecycle::native_lifecycle_state(context());

  EXPECT_EQ(answer.bytes, storage_unavailable_body);
  // The hold began lowered and stays raised after the 503, even though the stored record no longer
  // has a cleanup pending.
  EXPECT_TRUE(hold());
  installation->store->before = nullptr;
  EXPECT_FALSE(this->record().cleanupPending);
}

}  // namespace
}  // namespace corvala::test
