/*
 * Checks that the retired recovery command gives one fixed refusal without touching the store or
 * the server, and that the repair command gives one fixed text.
 */
#include "lifecycle/retired_commands.h"

#include "lifecycle/lifecycle_test.h"

namespace corvala::test {
namespace {

class RetiredCommandsTest : public LifecycleTest {};

TEST_F(RetiredCommandsTest, RecoveryAnswersTheFixedRefusalAndTouchesNothing) {
  installation->sign_in();
  auto stored = secure_store::empty_lifecycle_record(installation->lifecycle_scope);
  stored.cleanupPending = true;
  installation->store_record(stored);
  // Includes the signed-in state and a pending clean-up, so a refusal that began any lifecycle
  // work would show up as a difference.
  const auto before = snapshot();
  std::lock_guard busy(installation->lifecycle_lock);  // a deletion at work does not delay the refusal

  // Asked twice to show that the first answer leaves no state that changes the second.
  for (int call = 0; call < 2; ++call) {
    const auto answer = lifecycle::retired_recovery_answer();
    EXPECT_EQ(answer.status, 410);
    EXPECT_EQ(answer.contentType, "application/json");
    EXPECT_EQ(answer.bytes,
              R"({"code":"DEVICE_BINDING_RETIRED","error":"设备绑定与换绑恢复已停用，请使用手机号和密码登录。"})");
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(RetiredCommandsTest, RepairFailsWithItsText) {
  EXPECT_EQ(lifecycle::repair_device_failure(), "请重新打开账号安全恢复入口，原设备ID和密码不能代替系统保护凭据。");
}

}  // namespace
}  // namespace corvala::test
