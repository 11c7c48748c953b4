// A process killed at each step between recording and answering an account deletion: the next start
// over the same store finds the operation pending or resolved, never lost and never sent again.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "lifecycle/crash_points.h"
#include "lifecycle/deletion_request.h"
#include "lifecycle/lifecycle_state.h"
#include "lifecycle/lifecycle_test.h"
#include "lifecycle/unknown_outcome.h"
#include "support/file_credential_store.h"

// POSIX leaves the declaration of environ to the program; run_helper passes it on so the child
// gets this process's environment.
extern char** environ;

namespace corvala::test {
namespace {

using nlohmann::json;

// The service runs inside the test process and the helper is a separate one, so the service's
// memory of what it received survives the kill. The helper and the next start share nothing but
// the two directories.
class CrashTest : public testing::TestWithParam<CrashPoint> {
 public:
  TlsTestServer server;
  TempDirectory store_dir;
  TempDirectory install_dir;
  std::mutex mutex;
  // Written by posix_spawn and read by the service's handler, both under `mutex`.
  pid_t child = 0;
  std::optional<json> deletion_sent;  // the one deletion request the service received; under `mutex`

  // Each call opens a new store object over the same directory, so an installation made here knows
  // only what earlier ones left on disk.
  std::unique_ptr<TestInstallation> start() {
    return std::make_unique<TestInstallation>(std::make_shared<FileCredentialStore>(store_dir.path()),
                                              Service{TlsTestServer::service_url("/"), server.transport()},
                                              install_dir.path());
  }

  // The service: confirms the deletion it received, and answers the outcome query by what it received.
  void serve(bool kill_on_the_wire) {
    server.set_handler([this, kill_on_the_wire](const RecordedRequest& request) {
      std::lock_guard lock(mutex);
      const json body = json::parse(request.body);
      if (request.target == "/api/account/deletion") {
        // Noted before the kill: a helper that dies with its request on the wire still counts as
        // having reached the service.
        deletion_sent = body;
        if (kill_on_the_wire) {
          ::kill(child, SIGKILL);
          // The client is dead by now, so the connection is dropped without a reply.
          ScriptedReply lost;
          lost.drop_before_head = true;
          return lost;
        }
        return ScriptedReply::json(200, deletion_status(body["requestId"]).dump());
      }
      if (request.target == "/api/lifecycle/request-outcome") {
        // Only the identifier that was received counts as applied. After OperationRecorded nothing
        // has arrived, so the query for the stored identifier gets closed-without-applying.
        if (!deletion_sent || (*deletion_sent)["requestId"] != body["requestId"]) {
          return ScriptedReply::json(200, R"({"state":"closed-without-applying"})");
        }
        return ScriptedReply::json(
            200,
            json{{"state", "applied"}, {"kind", "account-deletion"}, {"deletion", deletion_status(body["requestId"])}}
                .dump());
      }
      return ScriptedReply::json(404, R"({"error":"not scripted"})");
    });
  }

  // Returns the raw wait status for the caller to take apart, or -1 when the helper could not be
  // spawned. The arguments follow the order of the helper's usage line.
  int run_helper(const CrashPoint& point, const std::filesystem::path& answer_file) {
    const std::string port = std::to_string(server.port());
    std::vector<std::string> args = {
        CORVALA_LIFECYCLE_CRASH_HELPER, store_dir.path().string(), install_dir.path().string(), port,
        TlsTestServer::ca_file(),       std::string(point.name),   answer_file.string()};
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn;
    // the list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    {
      std::lock_guard lock(mutex);  // the service may only kill a child it knows
      if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    }
    int status = 0;
    // Waits with the mutex released. The handler needs it to answer, so holding it here would
    // leave the helper waiting for its reply and this thread waiting for the helper.
    waitpid(child, &status, 0);
    return status;
  }

  // Read under the lock: the helper's end orders it after the service's write only outside this process.
  std::optional<json> received_deletion() {
    std::lock_guard lock(mutex);
    return deletion_sent;
  }

  // Counts from the server's own list, since `deletion_sent` is overwritten by a repeat and could
  // not show one.
  std::size_t deletions_received() const {
    std::size_t sent = 0;
    for (const auto& request : server.requests()) sent += request.target == "/api/account/deletion";
    return sent;
  }
};

TEST_P(CrashTest, TheNextStartFindsTheDeletionPendingOrResolvedAndNeverSendsItAgain) {
  const CrashPoint& point = GetParam();
  // This installation is a temporary, gone at the end of the statement, so the helper has the
  // store to itself.
  start()->sign_in();
  serve(point.on_the_wire);

  const int status = run_helper(point, install_dir.path() / "answer");
  // A helper that returned by itself, with 0 or 2, never reached its kill point, and the rest
  // would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  EXPECT_FALSE(std::filesystem::exists(install_dir.path() / "answer"));
  const std::optional<json> received = received_deletion();
  EXPECT_EQ(received.has_value(), point.reaches_service);

  // The next start over the same store.
  auto installation = start();
  // Read before the lifecycle state is asked for, because that call finishes a clean-up left due
  // and so changes the record.
  const auto recorded = installation->record();
  ASSERT_TRUE(recorded) << recorded.error();
  if (received) {
    SCOPED_TRACE("a deletion the service received is never lost");
    ASSERT_TRUE(recorded->deletion);
    EXPECT_EQ(recorded->deletion->requestId, (*received)["requestId"]);
    EXPECT_EQ(recorded->deletion->token, (*received)["receiptToken"]);
  }
  // False for BeforeTheOperationIsRecorded, where the process died ahead of the first write; true
  // for OperationRecorded, although the service received nothing.
  const bool pending = recorded->deletion.has_value();

  const auto state = lifecycle::native_lifecycle_state(installation->context());
  ASSERT_EQ(state.status, 200);
  EXPECT_EQ(json::parse(state.bytes)["deletionPending"], pending);
  EXPECT_EQ(json::parse(state.bytes)["cleanupPending"], false);  // a clean-up left due is finished now
  EXPECT_EQ(installation->client->lifecycle_hold.load(), pending);

  if (pending) {
    // Asking again sends nothing; the stored operation is settled by its own identifier.
    EXPECT_EQ(
        json::parse(lifecycle::native_request_deletion(installation->context(), "correct horse", true).bytes)["code"],
        "DEVICE_RECOVERY_PENDING");
    const auto resolved = lifecycle::native_resolve_unknown(installation->context(), "account-deletion");
    const bool applied = received.has_value();
    if (applied) {
      EXPECT_EQ(resolved.status, 200);
      EXPECT_EQ(json::parse(resolved.bytes)["state"], "applied");
      EXPECT_TRUE(installation->record()->deletion->accepted);
    } else {
      // Reached by OperationRecorded: the operation is stored but was never sent, so it is closed
      // and its record removed.
      EXPECT_EQ(resolved.bytes, R"({"state":"closed-without-applying"})");
      EXPECT_FALSE(installation->record()->deletion);
    }
  }

  // Covers the helper and the next start together, as both talk to this server.
  EXPECT_LE(deletions_received(), 1u);
  if (received) {
    EXPECT_FALSE(installation->store->read(installation->login_target()).value());
  }
  const auto final_record = installation->record();
  EXPECT_FALSE(final_record->cleanupPending);
}

// The control for the kills: the same helper has to run to its end when no point is armed. TEST_F
// supplies no parameter, so GetParam must not be called here.
TEST_F(CrashTest, WithoutAKillTheHelperAnswersTheConfirmedDeletion) {
  start()->sign_in();
  serve(false);
  const auto answer_file = install_dir.path() / "answer";

  const int status = run_helper(no_crash, answer_file);

  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::optional<json> received = received_deletion();
  ASSERT_TRUE(received);
  // The helper writes the status, a newline and then the answer's bytes.
  EXPECT_EQ(read_file(answer_file), "200\n" + sanitized_status((*received)["requestId"]).dump());
  const auto record = start()->record().value();
  EXPECT_TRUE(record.deletion->accepted);
  EXPECT_FALSE(record.cleanupPending);
  EXPECT_EQ(deletions_received(), 1u);
}

// `no_crash` stays out of this array, since the parameterized test demands a death by SIGKILL.
INSTANTIATE_TEST_SUITE_P(, CrashTest, testing::ValuesIn(crash_points),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvala::test
