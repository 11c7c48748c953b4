#pragma once
// The common ground of the lifecycle suites: an installation over an in-memory credential store that
// talks to a test TLS server, and ways to read what the commands answered.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "backend/native_response.h"
#include "lifecycle/test_installation.h"
#include "platform/credentials/memory_credential_store.h"
#include "support/temp_directory.h"
#include "support/tls_test_server.h"

namespace corvala::test {

inline constexpr const char* storage_unavailable_body =
    R"({"code":"NATIVE_STORAGE_UNAVAILABLE","error":"系统安全存储尚未完成，请解锁设备后重试；本次未发送操作。","outcomeUnknown":false})";
inline constexpr const char* outcome_unknown_body =
    R"({"code":"OUTCOME_UNKNOWN","error":"操作结果尚未确认，请查询原申请；不要重复确认。","outcomeUnknown":true})";
inline constexpr const char* cleanup_pending_body =
    R"({"code":"LOCAL_CLEANUP_PENDING","deletionConfirmed":true,"error":"注销已确认，账号访问已停止；本机清理尚未完成，请重试查询原回执。","outcomeUnknown":false})";

// The deletion request the suites' records and replies name.
inline const std::string request_id = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";

// A deletion status as the service reports it for `request_id`.
inline nlohmann::json deletion_status(const std::string& request_id, const std::string& state = "accepted") {
  return {{"requestId", request_id},   {"state", state},
          {"requestedAt", 1700000000}, {"onlineDueAt", 1700600000},
          {"backupStatus", "pending"}, {"deadlineCommitmentPublished", true},
          {"unknownExtra", "dropped"}};
}

// The same, as the native core copies it: the eight known keys, a missing optional one as null.
inline nlohmann::json sanitized_status(const std::string& request_id, const std::string& state = "accepted") {
  return {{"backupPurgeDueAt", nullptr},         {"backupStatus", "pending"},
          {"deadlineCommitmentPublished", true}, {"onlineDueAt", 1700600000},
          {"onlineErasedAt", nullptr},           {"requestId", request_id},
          {"requestedAt", 1700000000},           {"state", state}};
}

class LifecycleTest : public testing::Test {
 public:
  std::shared_ptr<credentials::MemoryCredentialStore> memory = std::make_shared<credentials::MemoryCredentialStore>();
  TlsTestServer server;
  TempDirectory install_dir;
  std::unique_ptr<TestInstallation> installation = start();

  // The installation as a new process finds it: the same store, fresh locks, flags and client.
  std::unique_ptr<TestInstallation> start() {
    return std::make_unique<TestInstallation>(memory, Service{TlsTestServer::service_url("/"), server.transport()},
                                              install_dir.path());
  }
  void restart() { installation = start(); }

  lifecycle::LifecycleContext context() { return installation->context(); }
  secure_store::LifecycleRecord record() { return installation->record().value(); }
  bool hold() const { return installation->client->lifecycle_hold.load(); }

  // After an accepted deletion whose clean-up of this machine finished: the record keeps the
  // accepted deletion and the account it was for, the login state is gone, the hold stays.
  void expect_deletion_settled() {
    const secure_store::LifecycleRecord after = record();
    ASSERT_TRUE(after.deletion);
    EXPECT_TRUE(after.deletion->accepted);
    EXPECT_FALSE(after.cleanupPending);
    EXPECT_EQ(after.cleanupAccountId, account_id);
    EXPECT_FALSE(memory->peek(installation->login_target()));
    EXPECT_TRUE(hold());
  }

  static nlohmann::json body(const backend::NativeResponse& response) { return nlohmann::json::parse(response.bytes); }

  // What the store holds, as another program would see it.
  std::map<std::string, std::optional<std::string>> snapshot() const {
    std::map<std::string, std::optional<std::string>> seen;
    const auto targets = memory->enumerate("").value();
    for (const auto& target : targets) seen[*target] = memory->peek(*target);
    return seen;
  }
};

}  // namespace corvala::test
