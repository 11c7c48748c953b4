// The gateway over the session's real Secret Service while its collection is locked: when the unlock
// cannot complete nothing may pass as "nothing stored"; when the user unlocks, the first sign-out is done.

#include "backend/login_session.h"
#include "backend/request_gate.h"
#include "backend/service_client.h"
#include "common/uuid.h"
#include "platform/credentials/secret_service_store.h"
#include "secure_store/lifecycle_record.h"
#include "secure_store/saved.h"
#include "secure_store/scopes.h"
#include "support/private_collection.h"
#include "support/tls_test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace corvala::backend {
namespace {

// A fresh 64-digit scope per test, so earlier runs never meet this one.
std::string new_scope() {
  // A UUID has 32 digits once its hyphens are dropped, so two rounds fill the 64. The size test in
  // the inner loop keeps the result from running over.
  std::string scope;
  while (scope.size() < 64) {
    for (char c : common::new_identifier()) {
      if (c != '-' && scope.size() < 64) scope += c;
    }
  }
  return scope;
}

TEST(LockedKeyring, TheGateRefusesSendsNothingAndSignOutIsNotReportedDone) {
  test::PrivateCollection keyring;
  ASSERT_TRUE(keyring.ok()) << keyring.failure();
  auto store = std::make_shared<credentials::SecretServiceStore>();
  test::TlsTestServer server;
  // Any request that slipped through would be answered with a 200, so it would show up as a
  // success and in the request count.
  server.set_handler([](const test::RecordedRequest&) { return test::ScriptedReply::json(200, "{}"); });

  const std::string login_scope = new_scope();
  // The login state and the lifecycle record share one store but have separate scopes, so neither
  // overwrites the other.
  const std::string lifecycle_scope = new_scope();
  auto client = build_service_client(test::TlsTestServer::service_url(), std::nullopt,
                                     secure_store::open_session_slot(store, login_scope).value(),
                                     {server.transport(), {}, [] { return std::uint64_t{1'700'000'000}; }})
                    .value();
  secure_store::LifecycleRecordStore lifecycle{lifecycle_scope,
                                               secure_store::open_session_slot(store, lifecycle_scope).value()};
  // A clean-up is pending: the gate must refuse every request until it is done.
  auto record = secure_store::empty_lifecycle_record(lifecycle_scope);
  record.cleanupPending = true;
  // The record has to be written before the collection is locked; from then on the gate can no
  // longer read it.
  ASSERT_TRUE(secure_store::store_lifecycle_record(lifecycle, record));
  ASSERT_TRUE(keyring.lock()) << keyring.failure();

  std::mutex lifecycle_lock;
  std::atomic<bool> restart_required{false};
  std::atomic<bool> verification_pending{false};
  // Counts runs of the clean-up callback given to the gate, which would report success if it were
  // called.
  int cleanups = 0;
  const GateContext gate{*client,
                         lifecycle,
                         lifecycle_lock,
                         false,
                         restart_required,
                         verification_pending,
                         [&](LoginSession&) -> std::expected<void, std::string> {
                           ++cleanups;
                           return {};
                         }};
  // Sign-out is tried as well as a plain read: it must not get past the gate when the stored state
  // is unreadable.
  for (const auto& [method, path] : {std::pair{"GET", "/api/status"}, std::pair{"POST", "/api/logout"}}) {
    SCOPED_TRACE(path);
    const auto reply = request_gate(gate, path, method, std::nullopt);
    ASSERT_FALSE(reply.has_value()) << "answered " << reply->status;
    // The gate gives a failure text and not a reply, so an unreadable record is kept apart from an
    // absent one.
    EXPECT_EQ(reply.error(), "无法读取系统保护的登录状态");
  }
  EXPECT_EQ(server.request_count(), 0u) << "nothing reaches the service";
  EXPECT_FALSE(reset_login_session(*client).has_value()) << "a sign-out that deleted nothing is not done";
  // The pending flag could not be read, so the gate had no grounds to start the clean-up.
  EXPECT_EQ(cleanups, 0);

  // The record can be read again only after unlocking; the check below then shows that the refused
  // calls left its flag set.
  ASSERT_TRUE(keyring.unlock()) << keyring.failure();
  EXPECT_TRUE(secure_store::load_lifecycle_record(lifecycle).value().cleanupPending) << "the pending clean-up stayed";
}

TEST(LockedKeyring, WithAnUnlockThatSucceedsTheFirstSignOutClearsTheLoginState) {
  // In this mode an unlock request completes without a prompt, so the sign-out can unlock the
  // collection on its own.
  test::PrivateCollection keyring(test::PrivateCollection::Unlock::without_prompt);
  ASSERT_TRUE(keyring.ok()) << keyring.failure();
  auto store = std::make_shared<credentials::SecretServiceStore>();
  test::TlsTestServer server;
  auto slot = secure_store::open_session_slot(store, new_scope()).value();
  auto client = build_service_client(test::TlsTestServer::service_url(), std::nullopt, slot,
                                     {server.transport(), {}, [] { return std::uint64_t{1'700'000'000}; }})
                    .value();
  // This text is not a valid login record. Sign-out deletes the entry as it stands and does not
  // need to parse it.
  ASSERT_TRUE(slot->write("stored login state"));
  ASSERT_TRUE(keyring.lock()) << keyring.failure();

  const auto signed_out = reset_login_session(*client);
  // GoogleTest evaluates the streamed message only when the check fails, so error() is not called
  // on a successful result.
  EXPECT_TRUE(signed_out.has_value()) << signed_out.error();
  ASSERT_TRUE(keyring.unlock()) << keyring.failure();
  const auto left = slot->read();
  // The outer value tells a failed read from a successful one, and the inner optional tells
  // whether anything is stored. Both are needed to prove the deletion.
  ASSERT_TRUE(left.has_value()) << left.error();
  EXPECT_FALSE(left->has_value()) << "the login state is gone";
}

}  // namespace
}  // namespace corvala::backend
