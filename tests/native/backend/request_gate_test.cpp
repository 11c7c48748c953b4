/*
 * Drives the request gate against a scripted server and an in-memory credential store, checking
 * what it refuses before sending, which clean-up a reply sets off, and where the work on a reply
 * runs. The tests work on the fixture's state: the recovery, restart and verification flags, the
 * stored login state, the lifecycle record and the client's hold. A typical test prepares that
 * state, scripts the server, sends a request through the gate, then checks the answer and the
 * state left behind. Most tests block in request(), while the GateWork ones start the gate
 * asynchronously and count the tasks it hands out.
 */
#include "backend/request_gate.h"

#include "backend/native_replies.h"
#include "gateway_fixture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <tuple>

namespace corvala::backend {
namespace {

using namespace std::chrono_literals;
using namespace gateway_test;
using nlohmann::json;
using secure_store::LifecycleRecord;

const std::string request_id = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const std::string operation_token = std::string(42, 'A') + "w";
// Also sent as the body of the parameterised POSTs whose path is not the sign-in, where its
// content does not matter.
const json valid_login = json{{"phone", "13812345678"}, {"password", "pw"}};

// Both refusals are spelled out here, not taken from the gate, so a change of code, text or
// outcome shows up as a failing comparison.
const NativeResponse gate_lifecycle_required =
    lifecycle_error_reply("NATIVE_LIFECYCLE_REQUIRED", "请先通过账号安全入口核对本机状态。", Outcome::known);
const NativeResponse gate_session_unverified =
    lifecycle_error_reply("NATIVE_SESSION_UNVERIFIED", "网络尚未核验账号状态，请先重新连接并核验。", Outcome::known);

class Gate : public GatewayTest {
 protected:
  // This default clean-up succeeds and does nothing but count, so a record the gate marks as
  // pending stays pending and can be inspected. A test that installs its own clean-up must
  // increment the counter itself if it wants the count.
  Gate() {
    cleanup = [this](LoginSession&) -> std::expected<void, std::string> {
      ++cleanups;
      return {};
    };
  }

  // Blocks until the gate has answered. A refusal by the gate comes back as a value holding a
  // NativeResponse; the error side carries the text of a request that could not be completed.
  std::expected<NativeResponse, std::string> request(const std::string& path, const std::string& method = "GET",
                                                     std::optional<json> body = std::nullopt) {
    return request_gate(gate(), path, method, body);
  }

  void answer(int status, std::string body) {
    // Captures by copy because the handler runs after this call's arguments are gone. A target
    // starting with /api/login gets a sign-in reply whatever status was passed, so tests that need
    // a sign-in answered differently set their own handler.
    server.set_handler([=](const test::RecordedRequest& request) {
      if (request.target.starts_with("/api/login")) return sign_in_reply(token_for(9));
      return test::ScriptedReply::json(status, body);
    });
  }

  void store_record(const LifecycleRecord& record) {
    // A failed assertion returns from this helper alone; the calling test carries on.
    ASSERT_TRUE(secure_store::store_lifecycle_record(lifecycle_store, record));
  }

  int cleanups = 0;
};

// ---- the refusals before sending ----------------------------------------------------------------

enum class Stored { nothing, recovery_only, deletion, cleanup_pending };

struct PathCase {
  const char* name;
  const char* method;
  const char* path;
  // Applies only when no lifecycle reason blocks the request, because those reasons are tested
  // first.
  bool passes_while_unverified;
};

// Sets near misses beside the requests that pass: a query is accepted on GET /api/status but not
// on the sign-in, and the method counts too, so POST /api/status is held back.
const PathCase gate_paths[] = {
    {"Status", "GET", "/api/status", true},
    {"StatusWithQuery", "GET", "/api/status?x=1", true},
    {"PostStatus", "POST", "/api/status", false},
    {"SignIn", "POST", "/api/login", true},
    {"SignInWithQuery", "POST", "/api/login?next=1", false},
    {"GetOfSignOut", "GET", "/api/logout", true},
    {"Ordinary", "GET", "/api/tasks", false},
};

using GateCase = std::tuple<bool /*recovery*/, bool /*restart*/, bool /*unverified*/, Stored, PathCase>;

class GateMatrix : public Gate, public testing::WithParamInterface<GateCase> {};

// Crosses three flags, four records and seven requests, which makes 2 x 2 x 2 x 4 x 7 = 224 cases.
// The expectation puts the lifecycle refusal before the verification refusal, so a case with both
// conditions expects the first.
TEST_P(GateMatrix, RefusesWhatTheLifecycleForbidsAndSendsTheRest) {
  const auto& [recovery, restart, unverified, stored, path] = GetParam();
  recovery_required = recovery;
  restart_required = restart;
  verification_pending = unverified;
  // Starting from an empty record means each case fills in one part, and a refusal can be traced
  // to that part.
  LifecycleRecord record = secure_store::empty_lifecycle_record(lifecycle_scope);
  if (stored == Stored::recovery_only) record.recovery = {request_id, operation_token, device.deviceId, false};
  if (stored == Stored::deletion) record.deletion = {request_id, operation_token, false, std::nullopt};
  if (stored == Stored::cleanup_pending) record.cleanupPending = true;
  // The nothing case leaves the store without a record, so it covers an absent record and not an
  // empty one.
  if (stored != Stored::nothing) store_record(record);
  answer(200, R"({"ok":true})");

  // The string_view makes this a comparison of text; two const char pointers would be compared by
  // address.
  const std::optional<json> body = std::string_view(path.method) == "POST" ? std::optional(valid_login) : std::nullopt;
  auto reply = request(path.path, path.method, body);
  ASSERT_TRUE(reply.has_value()) << reply.error();

  // A record with only its recovery part filled in is left out on purpose: by itself it does not
  // block, unlike the recovery_required flag.
  const bool lifecycle_blocked = recovery || restart || stored == Stored::deletion || stored == Stored::cleanup_pending;
  if (lifecycle_blocked) {
    EXPECT_EQ(*reply, gate_lifecycle_required);
  } else if (unverified && !path.passes_while_unverified) {
    EXPECT_EQ(*reply, gate_session_unverified);
  } else {
    EXPECT_EQ(reply->status, 200);
  }
  // The conditional operator binds more loosely than ||, so the whole condition picks the count.
  // With only unverified set, GET /api/tasks expects 0 requests and POST /api/login expects 1.
  EXPECT_EQ(server.request_count(), lifecycle_blocked || (unverified && !path.passes_while_unverified) ? 0u : 1u);
}

// Joins the set flags, the record and the path, for example RecoveryUnverifiedDeletionStatus. The
// result must be unique and free of spaces or punctuation for GoogleTest to accept it.
std::string gate_case_name(const testing::TestParamInfo<GateCase>& info) {
  const auto& [recovery, restart, unverified, stored, path] = info.param;
  // Indexed by the enum's value, so the order must follow the declaration of Stored.
  static const char* stored_names[] = {"Nothing", "RecoveryOnly", "Deletion", "CleanupPending"};
  return std::string(recovery ? "Recovery" : "") + (restart ? "Restart" : "") + (unverified ? "Unverified" : "") +
         stored_names[static_cast<int>(stored)] + path.name;
}

INSTANTIATE_TEST_SUITE_P(Gate, GateMatrix,
                         testing::Combine(testing::Bool(), testing::Bool(), testing::Bool(),
                                          testing::Values(Stored::nothing, Stored::recovery_only, Stored::deletion,
                                                          Stored::cleanup_pending),
                                          testing::ValuesIn(gate_paths)),
                         gate_case_name);

// A record that cannot be parsed is an error and not a refusal reply: the gate passes on the
// loader's own error, which the test obtains by loading the same record again.
TEST_F(Gate, AnUnreadableRecordFailsTheRequestBeforeSending) {
  store->put(std::string(secure_store::session_target_prefix) + lifecycle_scope, "{not a record");
  answer(200, "{}");
  auto reply = request("/api/tasks");
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), secure_store::load_lifecycle_record(lifecycle_store).error());
  EXPECT_EQ(server.request_count(), 0u);
}

// The saved state is unreadable and its removal is made to fail. The second request is a status
// query, which the verification flag would let through, yet it is stopped as well.
TEST_F(Gate, AStateThatCouldNotBeDeletedBlocksEveryRequestBeforeSending) {
  store->put(login_target, "not a saved state");
  credentials::MemoryCredentialStore::Faults faults;
  faults.fail_remove = {login_target};
  store->set_faults(faults);
  answer(200, "{}");
  auto first = request("/api/tasks");
  ASSERT_FALSE(first.has_value());
  auto second = request("/api/status");
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "登录状态尚未安全清除");
  EXPECT_EQ(server.request_count(), 0u);
}

// ---- the verification flag ----------------------------------------------------------------------

TEST_F(Gate, AStatusQueryThatFailsInTransportMarksTheSessionUnverifiedUntilAnyReply) {
  // Closing the connection before the response head leaves the client without any reply, which is
  // what sets the flag.
  test::ScriptedReply dropped;
  dropped.drop_before_head = true;
  server.enqueue(dropped);
  EXPECT_EQ(request("/api/status").error(), "连接暂时中断或等待超时，请核对操作结果后再试");
  EXPECT_TRUE(verification_pending);
  EXPECT_EQ(request("/api/tasks").value(), gate_session_unverified);

  // Even a 500 proves that the server was reached, so it clears the flag; the content of the reply
  // is not what counts.
  server.enqueue(test::ScriptedReply::json(500, R"({"error":"down"})"));
  EXPECT_EQ(request("/api/status").value().status, 500);
  EXPECT_FALSE(verification_pending);
}

TEST_F(Gate, OtherFailuresLeaveTheFlagAndTheForwardersOwnRefusalOrASignInClearsIt) {
  test::ScriptedReply dropped;
  dropped.drop_before_head = true;
  server.enqueue(dropped);
  // The same path sent as a POST is not a status query, so its transport failure must leave the
  // flag alone.
  EXPECT_FALSE(request("/api/status?x=1", "POST", json::object()).has_value());
  EXPECT_FALSE(verification_pending);

  verification_pending = true;
  // The hold makes the forwarder refuse by itself. That refusal still comes back to the gate as a
  // reply to a status query, so the flag is cleared.
  client->lifecycle_hold = true;
  EXPECT_EQ(request("/api/status").value(), lifecycle_required_reply());
  EXPECT_FALSE(verification_pending);

  // The hold has to go first, or the sign-in would meet the forwarder's refusal and never test the
  // clearing by a sign-in.
  client->lifecycle_hold = false;
  verification_pending = true;
  answer(200, "{}");
  EXPECT_EQ(request("/api/login", "POST", valid_login).value().status, 200);
  EXPECT_FALSE(verification_pending);
}

// ---- the clean-ups -------------------------------------------------------------------------------

struct TriggerCase {
  const char* name;
  const char* method;
  const char* path;
  int status;
  const char* body;
  // The clean-up expected: none, that of the session, or that of the account, which also forgets
  // the proof and keeps the hold.
  Ends ends;
};

class Triggers : public Gate, public testing::WithParamInterface<TriggerCase> {};

// Checks the order around a clean-up: the pending mark is stored first, the clean-up runs under
// both locks, and the locks are free again once the reply is returned byte for byte.
TEST_P(Triggers, RunTheCleanUpTheReplyCallsForAndAnswerTheReplyUnchanged) {
  const TriggerCase& c = GetParam();
  store_login_state(token_for(1), now + 3600, alice);
  // Set directly and not through answer(), which would replace the scripted 401 of the sign-in row
  // with a sign-in reply.
  server.set_handler([&](const test::RecordedRequest&) { return test::ScriptedReply::json(c.status, c.body); });
  cleanup = [this](LoginSession& session) -> std::expected<void, std::string> {
    ++cleanups;
    // Compares addresses: the clean-up must get the client's own session, not a copy.
    EXPECT_EQ(&session, &client->session);
    EXPECT_TRUE(held(lifecycle_lock));
    EXPECT_TRUE(held(client->session_lock));
    EXPECT_TRUE(record().cleanupPending);  // recorded before the machine-side work
    return {};
  };
  const std::optional<json> body = std::string_view(c.method) == "POST" ? std::optional(valid_login) : std::nullopt;

  auto reply = request(c.path, c.method, body);
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(*reply, (NativeResponse{static_cast<std::uint16_t>(c.status), "application/json", c.body}));
  EXPECT_FALSE(held(lifecycle_lock));
  EXPECT_FALSE(held(client->session_lock));

  const LifecycleRecord stored = record();
  EXPECT_EQ(cleanups, c.ends == Ends::nothing ? 0 : 1);
  EXPECT_EQ(stored.cleanupPending, c.ends != Ends::nothing);
  EXPECT_EQ(stored.forgetProof, c.ends == Ends::account);
  EXPECT_EQ(stored.cleanupAccountId, c.ends == Ends::account ? std::optional(alice.id) : std::nullopt);
  EXPECT_FALSE(stored.cleanupOwnerUnknown);
  // After a session clean-up the hold is down again; after an account clean-up it stays up.
  EXPECT_EQ(client->lifecycle_hold.load(), c.ends == Ends::account);
  EXPECT_EQ(stored_token().has_value(), c.ends == Ends::nothing);
}

// The rows fix the precedence and the limits of each trigger. An account code wins over a 401 and
// over a signed-out status; authenticated:false counts only on the status path, at any HTTP status
// tried here, and only as a JSON boolean; codes are matched with their case.
INSTANTIATE_TEST_SUITE_P(
    Gate, Triggers,
    testing::Values(
        TriggerCase{"AccountDeletedAt200", "GET", "/api/tasks", 200, R"({"code":"ACCOUNT_DELETED"})", Ends::account},
        TriggerCase{"DeletionPendingAt403", "POST", "/api/note", 403,
                    R"({"code":"ACCOUNT_DELETION_PENDING","error":"x"})", Ends::account},
        TriggerCase{"AccountCodeBeats401", "GET", "/api/tasks", 401, R"({"code":"ACCOUNT_DELETED"})", Ends::account},
        TriggerCase{"AccountCodeOnStatus", "GET", "/api/status", 200,
                    R"({"authenticated":false,"code":"ACCOUNT_DELETED"})", Ends::account},
        TriggerCase{"Unauthorized", "GET", "/api/tasks", 401, R"({"error":"expired"})", Ends::session},
        TriggerCase{"UnauthorizedSignIn", "POST", "/api/login", 401, R"({"error":"wrong"})", Ends::session},
        TriggerCase{"UnauthorizedNotJson", "GET", "/api/tasks", 401, "<html>", Ends::session},
        TriggerCase{"StatusSignedOut", "GET", "/api/status", 200, R"({"authenticated":false})", Ends::session},
        TriggerCase{"StatusSignedOutAt503", "GET", "/api/status?x=1", 503, R"({"authenticated":false})", Ends::session},
        TriggerCase{"SignedOutElsewhere", "GET", "/api/tasks", 200, R"({"authenticated":false})", Ends::nothing},
        TriggerCase{"StatusFalseAsText", "GET", "/api/status", 200, R"({"authenticated":"false"})", Ends::nothing},
        TriggerCase{"LowerCaseCode", "GET", "/api/tasks", 200, R"({"code":"account_deleted"})", Ends::nothing},
        TriggerCase{"Plain", "GET", "/api/tasks", 200, R"({"ok":true})", Ends::nothing}),
    [](const auto& info) { return info.param.name; });

TEST_F(Gate, AnAccountCleanUpOfASessionWithoutAKnownAccountMarksTheOwnerUnknown) {
  // The state has a token but no account, so the record cannot name whose data is to be cleaned.
  store_login_state(token_for(1), now + 3600, std::nullopt);
  answer(200, R"({"code":"ACCOUNT_DELETED"})");
  ASSERT_TRUE(request("/api/tasks"));
  const LifecycleRecord stored = record();
  EXPECT_TRUE(stored.forgetProof);
  EXPECT_EQ(stored.cleanupAccountId, std::nullopt);
  EXPECT_TRUE(stored.cleanupOwnerUnknown);
}

TEST_F(Gate, ASignInWhileNobodyIsSignedInAnsweredAccountEndedRunsOnlyTheSessionCleanUp) {
  for (const char* code : {"ACCOUNT_DELETION_PENDING", "ACCOUNT_DELETED"}) {
    SCOPED_TRACE(code);
    // The previous pass leaves cleanupPending set, and that would block the next sign-in before
    // sending, so each pass begins with an empty record.
    ASSERT_TRUE(
        secure_store::store_lifecycle_record(lifecycle_store, secure_store::empty_lifecycle_record(lifecycle_scope)));
    cleanups = 0;
    const std::string body = json{{"code", code}, {"error", "账号已申请注销"}}.dump();
    server.set_handler([&](const test::RecordedRequest&) { return test::ScriptedReply::json(403, body); });

    const auto reply = request("/api/login", "POST", valid_login);

    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(*reply, (NativeResponse{403, "application/json", body})) << "the page shows the service's message";
    const LifecycleRecord stored = record();
    EXPECT_EQ(cleanups, 1);
    EXPECT_FALSE(stored.cleanupOwnerUnknown) << "an owner-unknown clean-up could never finish";
    EXPECT_FALSE(stored.forgetProof);
    EXPECT_EQ(stored.cleanupAccountId, std::nullopt);
    // No account was signed in, so the account code must not raise the hold that an account
    // clean-up leaves behind.
    EXPECT_FALSE(client->lifecycle_hold);
  }
}

TEST_F(Gate, AFailedAccountCleanUpAnswersTheCleanUpPendingReplyAndKeepsTheHold) {
  store_login_state(token_for(1), now + 3600, alice);
  answer(200, R"({"code":"ACCOUNT_DELETED"})");
  cleanup = [](LoginSession&) -> std::expected<void, std::string> {
    return std::unexpected("本机窗口已关闭，缓存清理待重试");
  };
  // The server's 200 is replaced, since passing it on would hide that local data is still waiting
  // to be cleaned.
  EXPECT_EQ(request("/api/tasks").value(), local_cleanup_pending_reply());
  EXPECT_TRUE(client->lifecycle_hold);
  EXPECT_EQ(request("/api/tasks").value(), gate_lifecycle_required);
  // Still one: the second request was refused by the gate and did not reach the server.
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(Gate, AFailedSessionCleanUpAnswers401AndTheNextRequestIsRefused) {
  store_login_state(token_for(1), now + 3600, alice);
  answer(401, R"({"error":"expired"})");
  cleanup = [](LoginSession&) -> std::expected<void, std::string> { return std::unexpected("受管缓存清理未完成"); };
  const NativeResponse reply = request("/api/tasks").value();
  EXPECT_EQ(reply.status, 401);
  // The status stays 401 but the body is the gate's own, so the caller learns both that the
  // session ended and that the clean-up is outstanding.
  EXPECT_EQ(
      reply.bytes,
      R"({"code":"LOCAL_CACHE_CLEANUP_PENDING","error":"登录状态已失效，本机业务缓存清理待重试。","outcomeUnknown":false})");
  EXPECT_EQ(request("/api/status").value(), gate_lifecycle_required);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(Gate, ASuccessfulSessionCleanUpLiftsTheHold) {
  store_login_state(token_for(1), now + 3600, alice);
  answer(401, "{}");
  cleanup = [this](LoginSession&) -> std::expected<void, std::string> {
    // Without this line the final check would hold trivially; the gate has to lower a hold that
    // the clean-up raised.
    client->lifecycle_hold = true;  // as the real clean-up does
    return {};
  };
  EXPECT_EQ(request("/api/tasks").value().status, 401);
  EXPECT_FALSE(client->lifecycle_hold);
}

TEST_F(Gate, ARecordThatCannotBeStoredFailsTheCleanUpWithItsText) {
  store_login_state(token_for(1), now + 3600, alice);
  answer(401, "{}");
  const std::string record_target = std::string(secure_store::session_target_prefix) + lifecycle_scope;
  credentials::MemoryCredentialStore::Faults faults;
  // Fails writes to the record's target alone, so the login state can still be stored and removed
  // as usual.
  faults.fail_write = {record_target};
  store->set_faults(faults);
  auto reply = request("/api/tasks");
  ASSERT_FALSE(reply.has_value());
  // The mark must be stored before the clean-up starts; when that write fails, the clean-up is not
  // called.
  EXPECT_EQ(cleanups, 0);
  EXPECT_EQ(stored_token(), std::nullopt);  // the session is forgotten all the same
  EXPECT_EQ(store->peek(record_target), std::nullopt);
}

// Forces one interleaving: the reply to an old session arrives, and a new sign-in is stored before
// the gate may act on it. Holding the lifecycle lock from before the request until after the new
// state is stored keeps the gate from cleaning up in between.
TEST_F(Gate, ASessionThatMovedBeforeTheCleanUpIsNeverEndedByTheOlderReply) {
  store_login_state(token_for(1), now + 3600, alice);
  answer(401, "{}");
  std::unique_lock lifecycle(lifecycle_lock);  // as a lifecycle command running meanwhile
  // Read before the request starts, so that the forwarder's single step can be recognised as
  // before + 1.
  const std::uint64_t before = generation();
  auto gated = std::async(std::launch::async, [&] { return request("/api/tasks"); });
  // The forwarder's own 401 upkeep moves the generation; then the gate waits for the lifecycle lock.
  for (int i = 0; i < 6000 && generation() == before; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(generation(), before + 1);
  ASSERT_TRUE(reset_login_session(*client));
  store_login_state(token_for(2), now + 3600, alice);  // a new sign-in's state, stored meanwhile
  lifecycle.unlock();

  // The older 401 is not passed on, because it says nothing about the session that is now stored.
  EXPECT_EQ(gated.get().value(), session_changed_reply());
  EXPECT_EQ(cleanups, 0);
  EXPECT_EQ(stored_token(), token_for(2));
  EXPECT_EQ(store->peek(std::string(secure_store::session_target_prefix) + lifecycle_scope), std::nullopt);
  EXPECT_FALSE(client->lifecycle_hold);
}

// ---- where the work on the reply runs -------------------------------------------------------------

class GateWork : public Gate {
 protected:
  // Starts `path` through the gate without a thread held while it is on the wire; each task given to
  // `run_task` runs on a thread of its own, as on the worker pool.
  std::future<std::expected<NativeResponse, std::string>> begin(const std::string& path) {
    // The answer goes through a promise, which can be fulfilled once and hands out its future
    // once, so a test calls begin a single time.
    start_request_gate(
        context, path, "GET", std::nullopt,
        [this](std::function<void()> task) {
          // Tasks may be handed over from a thread other than the test's, while the test polls
          // tasks(), so the vector needs the lock.
          std::lock_guard lock(threads_lock);
          threads.emplace_back(std::move(task));
        },
        [this](std::expected<NativeResponse, std::string> answer) { answered.set_value(std::move(answer)); });
    return answered.get_future();
  }

  // Counts tasks ever started, finished ones included, because threads leave the vector only in
  // TearDown.
  int tasks() {
    std::lock_guard lock(threads_lock);
    return static_cast<int>(threads.size());
  }

  void TearDown() override {
    std::vector<std::thread> started;
    {
      // Threads are moved out under the lock and joined outside it. Joining with the lock held
      // would deadlock if a running task handed over another one.
      std::lock_guard lock(threads_lock);
      started.swap(threads);
    }
    for (std::thread& thread : started) thread.join();
  }

  // Initialised after the Gate constructor has run, so it is built with the counting clean-up in
  // place, and it lives as long as the fixture while the gate works asynchronously.
  const GateContext context = gate();
  std::promise<std::expected<NativeResponse, std::string>> answered;
  std::mutex threads_lock;
  std::vector<std::thread> threads;
};

struct ReplyWork {
  const char* name;
  const char* path;
  int status;
  // A std::string because one row is built at run time: 65,536 letters and two quotes, 65,538
  // bytes, just past the size its name gives.
  std::string body;
  int tasks;  // the forwarder's upkeep, then the gate's clean-up
  int cleanups;
};

// A small reply to an ordinary request that ends nothing is finished on the network thread; anything
// with more to do than the session's generation check is handed to a task.
const ReplyWork reply_works[] = {
    {"SmallOrdinaryReply", "/api/tasks", 200, R"({"ok":true})", 0, 0},
    {"SmallOrdinaryFailure", "/api/tasks", 500, R"({"error":"x"})", 0, 0},
    {"ReplyOver64KiB", "/api/tasks", 200, "\"" + std::string(64 * 1024, 'a') + "\"", 1, 0},
    {"StatusQuery", "/api/status", 200, R"({"authenticated":true})", 1, 0},
    {"SessionEnded", "/api/tasks", 401, "{}", 2, 1},
    {"AccountEnded", "/api/tasks", 403, R"({"code":"ACCOUNT_DELETED"})", 1, 1},
};

class GateWorkPlaces : public GateWork, public testing::WithParamInterface<ReplyWork> {};

// The 401 row needs two tasks, the forwarder's upkeep and then the clean-up, whereas the account
// code at 403 needs the clean-up alone. Counting after get() is sound because finished tasks stay
// counted.
TEST_P(GateWorkPlaces, RunsTheWorkOnTheReplyInATaskWhenItIsMoreThanTheGenerationCheck) {
  const ReplyWork& work = GetParam();
  store_login_state(token_for(1), now + 3600, alice);
  answer(work.status, work.body);
  const auto gated = begin(work.path).get();
  ASSERT_TRUE(gated.has_value()) << gated.error();
  EXPECT_EQ(gated->status, work.status);
  EXPECT_EQ(gated->bytes, work.body);
  EXPECT_EQ(tasks(), work.tasks);
  EXPECT_EQ(cleanups, work.cleanups);
}

INSTANTIATE_TEST_SUITE_P(Gate, GateWorkPlaces, testing::ValuesIn(reply_works),
                         [](const testing::TestParamInfo<ReplyWork>& info) { return std::string(info.param.name); });

TEST_F(GateWork, ASmallReplyThatFindsTheSessionLockHeldIsFinishedInATaskOnceTheLockIsFree) {
  store_login_state(token_for(1), now + 3600, alice);
  std::promise<void> lock_taken;
  test::ScriptedReply reply = test::ScriptedReply::json(200, R"({"ok":true})");
  // The server holds its reply until the test owns the session lock. A shared_future is used
  // because it can be copied along with the hook, which a plain future cannot.
  reply.hook = [taken = lock_taken.get_future().share()](const test::RecordedRequest&) { taken.wait(); };
  server.enqueue(reply);
  auto gated = begin("/api/tasks");
  {
    // Taken once the request has gone out; the reply comes while it is held.
    auto session = lock_login_session(*client);
    lock_taken.set_value();
    // Waits up to 6000 x 10 ms, one minute, for the hand-over, and stops as soon as a task
    // appears.
    for (int i = 0; i < 6000 && tasks() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(tasks(), 1);
    // The task has started but must wait for the lock, so no answer may arrive while this scope
    // holds it.
    EXPECT_EQ(gated.wait_for(50ms), std::future_status::timeout);
  }
  EXPECT_EQ(gated.get().value().status, 200);
  // The same task finishes the reply; no second one is started after the lock is released.
  EXPECT_EQ(tasks(), 1);
}

// ---- the command ---------------------------------------------------------------------------------

TEST_F(Gate, NativeRequestAnswersTheReplyInItsAnswerForm) {
  test::ScriptedReply reply;
  reply.header_lines = {"Content-Type: text/plain"};
  // The byte 0xff is not valid UTF-8, so the body could not travel as JSON text; as numbers, A
  // becomes 65 and the last byte 255.
  reply.body = "A\xff";
  server.enqueue(reply);
  EXPECT_EQ(serialize_native_response(native_request(gate(), "/api/status", "GET", std::nullopt).value()),
            R"({"status":200,"contentType":"text/plain","bytes":[65,255]})");
  // An unsupported method yields an error text, not a reply with a status.
  EXPECT_EQ(native_request(gate(), "/api/tasks", "DELETE", std::nullopt).error(), "请求方式无效");
}

}  // namespace
}  // namespace corvala::backend
