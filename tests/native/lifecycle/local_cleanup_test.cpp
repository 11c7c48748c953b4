/*
 * Runs the local clean-up against a simulated installation whose credential store, web view and
 * export cache can each be made to fail. The fixture seeds login, device, proof and index entries
 * plus files on disk, then a stored lifecycle record says what the clean-up has to do. Tests run
 * the locked clean-up and compare what is left in the store, the client session and the record.
 * The parameterised suite breaks one step at a time, checks that the record still marks the work
 * as due, and then lets the next lifecycle state request finish it.
 */
#include "lifecycle/local_cleanup.h"

#include "lifecycle/lifecycle_state.h"
#include "lifecycle/lifecycle_test.h"
#include "secure_store/scopes.h"

namespace corvala::test {
namespace {

using secure_store::LifecycleRecord;

// 43 characters in all. The same value goes into the stored proof and into the deletion record, so
// the two agree.
const std::string cleanup_receipt = std::string(42, 'B') + "Q";
const std::string older_login_scope = std::string(64, 'd');
const std::string index_scope = std::string(64, 'e');

// The member initialisers below already use `installation` and `install_dir`, so the base class
// must have both ready when its constructor ends. Setting them up in a later SetUp would be too
// late.
class LocalCleanupTest : public LifecycleTest {
 public:
  // Shares the session prefix with the current login target but has a different scope, so a
  // clean-up that removed only the current login would leave it behind.
  std::string older_login_target = std::string(secure_store::session_target_prefix) + older_login_scope;
  std::string device_target = std::string(secure_store::device_target_prefix) + installation->device_scope;
  std::string proof_target = installation->recovery_proof_target(account_id);
  std::string index_target = std::string(secure_store::recovery_target_prefix) + index_scope;
  std::filesystem::path leftover = install_dir.path() / "device-id.before-recovery-1";

  void SetUp() override {
    installation->sign_in();
    memory->put(older_login_target, "an earlier installation's login state");
    memory->put(device_target, device_id);
    // The proof names `index_scope`, the scope that `index_target` is built from, so it leads from
    // the account to the index entry that has to go with it.
    memory->put(proof_target, R"({"version":1,"accountId":")" + std::string(account_id) + R"(","deviceId":")" +
                                  device_id + R"(","token":")" + cleanup_receipt + R"(","indexScope":")" + index_scope +
                                  R"("})");
    memory->put(index_target, R"({"version":1,"accountId":")" + std::string(account_id) + R"("})");
    write_file(leftover, "old");
    // The file holds the same id as the device entry in the store. Both must outlive the clean-up,
    // unlike the leftover beside it.
    write_file(install_dir.path() / "device-id", device_id);
  }

  // A confirmed deletion whose clean-up is due, as the lifecycle commands store it.
  LifecycleRecord confirmed_deletion(std::optional<std::string> account = account_id) {
    // Starts from an empty record so that only the fields set here differ from a machine with
    // nothing pending.
    LifecycleRecord record = secure_store::empty_lifecycle_record(installation->lifecycle_scope);
    record.deletion = secure_store::DeletionOperation{request_id, cleanup_receipt, true, account};
    record.sessionScope = std::string(64, 'A');
    record.cleanupPending = true;
    record.forgetProof = true;
    record.cleanupAccountId = account;
    // Follows from the account: with `std::nullopt` the owner is unknown and `cleanupAccountId`
    // stays empty; with an account id the flag is false.
    record.cleanupOwnerUnknown = !account;
    return record;
  }

  void expect_everything_removed() {
    EXPECT_FALSE(memory->peek(installation->login_target()));
    EXPECT_FALSE(memory->peek(older_login_target));
    EXPECT_FALSE(memory->peek(proof_target));
    EXPECT_FALSE(memory->peek(index_target));
    EXPECT_FALSE(std::filesystem::exists(leftover));
    // From here on the checks are about survival: the lifecycle record, the device entry and the
    // device file are not account data, and the record is needed to tell that a deletion took
    // place.
    EXPECT_TRUE(memory->peek(installation->lifecycle_target()));
    EXPECT_EQ(memory->peek(device_target), device_id);
    EXPECT_TRUE(std::filesystem::exists(install_dir.path() / "device-id"));
  }

  void expect_finished_record() {
    // Loaded once, so all checks look at the same stored state.
    const LifecycleRecord after = record();
    EXPECT_FALSE(after.cleanupPending);
    EXPECT_FALSE(after.forgetProof);
    EXPECT_FALSE(after.cleanupOwnerUnknown);
    EXPECT_FALSE(after.sessionScope);
    EXPECT_EQ(after.cleanupAccountId, account_id);  // kept, like the deletion
    // A fresh `confirmed_deletion()` serves as the expected value: the request id, receipt and
    // account must come through the clean-up unchanged.
    EXPECT_EQ(after.deletion, confirmed_deletion().deletion);
  }
};

TEST_F(LocalCleanupTest, RemovesWhatTheMachineKeepsOfTheAccountAndClearsTheMark) {
  installation->store_record(confirmed_deletion());
  // Lowered first, so that finding the hold raised at the end proves that the clean-up raised it.
  installation->client->lifecycle_hold = false;
  const auto generation = installation->client->session.generation;
  int export_cleanings = 0;
  installation->clean_export_cache = [&] {
    ++export_cleanings;
    return std::expected<void, std::string>();
  };

  ASSERT_TRUE(lifecycle::run_local_cleanup_locked(context()));

  expect_everything_removed();
  expect_finished_record();
  EXPECT_EQ(installation->web_view_clearings, 1);
  EXPECT_EQ(export_cleanings, 1);
  EXPECT_TRUE(hold());  // only the lifecycle state clears it
  // Exactly one step: a second increase would mean that the session was invalidated twice in one
  // run.
  EXPECT_EQ(installation->client->session.generation, generation + 1);
  EXPECT_FALSE(installation->client->session.cached);
}

TEST_F(LocalCleanupTest, SessionEndedCleanupKeepsRecoveryCredentials) {
  LifecycleRecord record = secure_store::empty_lifecycle_record(installation->lifecycle_scope);
  // The only mark set on this record. Without `forgetProof` the login state goes but the recovery
  // proof has to stay.
  record.cleanupPending = true;
  installation->store_record(record);

  ASSERT_TRUE(lifecycle::run_local_cleanup_locked(context()));

  EXPECT_FALSE(memory->peek(installation->login_target()));
  EXPECT_TRUE(memory->peek(proof_target));
  // `this->` is needed because the local variable `record` hides the fixture's method of that
  // name.
  EXPECT_FALSE(this->record().cleanupPending);
}

TEST_F(LocalCleanupTest, OwnerUnknownClearsTheMachineButStaysDueOnEveryRun) {
  installation->store_record(confirmed_deletion(std::nullopt));
  // The second run shows that the first did not use up the mark. The web view count equals `run`,
  // 1 and then 2, so each run clears the machine again before it reports the unknown owner.
  for (int run = 1; run <= 2; ++run) {
    const auto cleaned = lifecycle::run_local_cleanup_locked(context());
    ASSERT_FALSE(cleaned);
    EXPECT_EQ(cleaned.error(), "恢复凭据归属尚未核验，本机清理待完成");
    EXPECT_TRUE(record().cleanupPending);
    EXPECT_TRUE(record().cleanupOwnerUnknown);
    EXPECT_EQ(installation->web_view_clearings, run);
  }
  EXPECT_FALSE(memory->peek(installation->login_target()));
  EXPECT_FALSE(memory->peek(older_login_target));
  EXPECT_TRUE(memory->peek(proof_target));  // nobody to attribute it to
}

TEST_F(LocalCleanupTest, FailedLoginStateDeletionStopsBeforeTheRecordIsRead) {
  installation->store_record(confirmed_deletion());
  installation->client->lifecycle_hold = false;
  const auto generation = installation->client->session.generation;
  // Counted before the clean-up starts, so the comparison at the end shows whether that run read
  // the lifecycle record at all.
  const auto reads = installation->store->calls(StoreOperation::read, installation->lifecycle_target());
  // A text returned from `before` makes the matching call fail; `std::nullopt` lets every other
  // call through.
  installation->store->before = [target = installation->login_target()](const StoreCall& call) {
    return call.operation == StoreOperation::remove && call.target == target ? std::optional<std::string>("denied")
                                                                             : std::nullopt;
  };

  EXPECT_FALSE(lifecycle::run_local_cleanup_locked(context()));

  // The failed removal must not leave the old session usable: the hold is up, the generation has
  // moved on, and `clear_pending` remembers that the stored login is still there.
  EXPECT_TRUE(hold());
  EXPECT_EQ(installation->client->session.generation, generation + 1);
  EXPECT_TRUE(installation->client->session.clear_pending);
  EXPECT_EQ(installation->store->calls(StoreOperation::read, installation->lifecycle_target()), reads);
}

// A failure at one step of the clean-up, made to happen at that moment and no other.
struct StepFault {
  const char* name;
  // Gets the fixture for its target names and the installation for its hooks. It runs after the
  // record is stored, so storing it cannot trip the fault.
  std::function<void(LocalCleanupTest&, TestInstallation&)> arm;
  const char* text;  // the text the clean-up reports
};

// The text "store fault" is in none of the expected messages below: the clean-up reports its own
// wording, not that of the store.
std::function<std::optional<std::string>(const StoreCall&)> fail_on(StoreOperation operation, std::string target) {
  return [operation, target](const StoreCall& call) {
    return call.operation == operation && call.target == target ? std::optional<std::string>("store fault")
                                                                : std::nullopt;
  };
}

// Arms `fault` once `trigger` has been seen, so the failure lands between two steps.
void fail_after(TestInstallation& installation, StoreOperation trigger, std::string trigger_target,
                StoreOperation operation, std::string target) {
  // Shared, because both hooks outlive this function and have to see the same flag.
  auto armed = std::make_shared<bool>(false);
  // Set in the `after` hook, so the trigger call itself still goes through and only later calls
  // can fail.
  installation.store->after = [armed, trigger, trigger_target](const StoreCall& call) {
    if (call.operation == trigger && call.target == trigger_target) *armed = true;
  };
  installation.store->before = [armed, fault = fail_on(operation, target)](const StoreCall& call) {
    return *armed ? fault(call) : std::nullopt;
  };
}

class CleanupStepFaults : public LocalCleanupTest, public testing::WithParamInterface<StepFault> {};

TEST_P(CleanupStepFaults, LeavesTheCleanupDueAndTheNextLifecycleStateFinishesIt) {
  const StepFault& fault = GetParam();
  installation->store_record(confirmed_deletion());
  fault.arm(*this, *installation);

  const auto cleaned = lifecycle::run_local_cleanup_locked(context());

  ASSERT_FALSE(cleaned);
  EXPECT_EQ(cleaned.error(), fault.text);
  {
    SCOPED_TRACE("the record still says what is left to do");
    // The hooks come off before the record is read back; the RecordLoad case would otherwise fail
    // this read as well.
    installation->store->before = nullptr;
    installation->store->after = nullptr;
    const LifecycleRecord left = record();
    EXPECT_TRUE(left.cleanupPending);
    EXPECT_TRUE(left.forgetProof);
    EXPECT_EQ(left.cleanupAccountId, account_id);
  }

  // Everything back to normal: the next start finishes the clean-up, sending nothing.
  installation->web_view = WebViewBehaviour::clears;
  installation->clean_export_cache = [] { return std::expected<void, std::string>(); };
  // Only the RecoveryLeftovers case makes this directory. For the others there is nothing to
  // remove, which `remove_all` does not treat as an error.
  std::filesystem::remove_all(install_dir.path() / "device-id.recovery-2.tmp");
  restart();
  const auto state = lifecycle::native_lifecycle_state(context());
  EXPECT_EQ(body(state)["cleanupPending"], false);
  // Finishing the local clean-up does not settle the deletion itself, which stays pending.
  EXPECT_EQ(body(state)["deletionPending"], true);
  expect_everything_removed();
  expect_finished_record();
  EXPECT_EQ(server.request_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , CleanupStepFaults,
    testing::Values(
        StepFault{"LoginStateDeletion",
                  [](LocalCleanupTest&, TestInstallation& i) {
                    i.store->before = fail_on(StoreOperation::remove, i.login_target());
                  },
                  "系统未能清除登录状态，请重试退出"},
        StepFault{"RecordLoad",
                  [](LocalCleanupTest&, TestInstallation& i) {
                    // A plain read fault would also hit a read made before the login state is
                    // gone. Waiting for that removal puts the failure on the load that follows it.
                    fail_after(i, StoreOperation::remove, i.login_target(), StoreOperation::read, i.lifecycle_target());
                  },
                  "无法读取系统保护的登录状态"},
        StepFault{"RecoveryProofRemoval",
                  [](LocalCleanupTest& t, TestInstallation& i) {
                    i.store->before = fail_on(StoreOperation::remove, t.proof_target);
                  },
                  "系统未能清除登录状态，请重试退出"},
        StepFault{"MarkingTheCleanupDue",
                  [](LocalCleanupTest& t, TestInstallation& i) {
                    // Hits the first write of the record after the proof is gone. The record must
                    // then still hold `forgetProof` from before, so that the next run repeats the
                    // step.
                    fail_after(i, StoreOperation::remove, t.proof_target, StoreOperation::write, i.lifecycle_target());
                  },
                  "系统未能安全保存登录状态，请重试登录"},
        StepFault{"SessionCredentialPurge",
                  [](LocalCleanupTest& t, TestInstallation& i) {
                    i.store->before = fail_on(StoreOperation::remove, t.older_login_target);
                  },
                  "系统未能清除登录状态，请重试退出"},
        StepFault{"WebViewWindowClosed",
                  [](LocalCleanupTest&, TestInstallation& i) { i.web_view = WebViewBehaviour::window_closed; },
                  "本机窗口已关闭，缓存清理待重试"},
        StepFault{"WebViewFails", [](LocalCleanupTest&, TestInstallation& i) { i.web_view = WebViewBehaviour::fails; },
                  "本机网页缓存尚未确认清理完成"},
        StepFault{"ExportCache",
                  [](LocalCleanupTest&, TestInstallation& i) {
                    i.clean_export_cache = [] {
                      return std::expected<void, std::string>(std::unexpected("成果缓存删除尚未完成"));
                    };
                  },
                  "成果缓存删除尚未完成"},
        StepFault{"RecoveryLeftovers",
                  [](LocalCleanupTest& t, TestInstallation&) {
                    // A directory under a leftover name is refused rather than deleted, which
                    // makes this step fail without touching the store.
                    std::filesystem::create_directory(t.install_dir.path() / "device-id.recovery-2.tmp");
                  },
                  "受管缓存位置异常"},
        StepFault{"FinalStore",
                  [](LocalCleanupTest&, TestInstallation& i) {
                    // The export cache is the last step before the final store.
                    auto armed = std::make_shared<bool>(false);
                    // Replaces the export cleaning with one that succeeds and sets the flag.
                    // Record writes before that moment pass; those after it fail.
                    i.clean_export_cache = [armed] {
                      *armed = true;
                      return std::expected<void, std::string>();
                    };
                    i.store->before = [armed, fault = fail_on(StoreOperation::write, i.lifecycle_target())](
                                          const StoreCall& call) { return *armed ? fault(call) : std::nullopt; };
                  },
                  "系统未能安全保存登录状态，请重试登录"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalCleanupTest, CleanupErrorReplyIsTheSameWhateverTheFailure) {
  // An empty text, a message for the user and a raw store text all give the same status and bytes,
  // so the reply cannot carry the cause to the caller.
  for (const char* failure : {"", "本机窗口已关闭，缓存清理待重试", "store fault"}) {
    const auto reply = lifecycle::cleanup_error_reply(failure);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.bytes, cleanup_pending_body);
  }
}

}  // namespace
}  // namespace corvala::test
