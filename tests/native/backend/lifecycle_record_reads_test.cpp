// The gate's shared reads of the lifecycle record: callers that arrive during a read share the next
// one, never the read already on its way, and a failed read is nobody's cached answer.

#include "backend/lifecycle_record_reads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace corvala::backend {
namespace {

using secure_store::LifecycleRecord;

const std::string scope(64, 'c');

// A slot whose reads take the stored text when they start, then wait until the test lets them end.
class HeldSlot : public secure_store::CredentialSlot {
 public:
  std::expected<std::optional<common::SecretText>, std::string> read() override {
    std::unique_lock lock(mutex_);
    const int index = started_++;
    auto text = stored_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ > index; });
    if (!text) return std::unexpected("store unreachable");
    return std::optional<common::SecretText>(std::in_place, *text);
  }
  std::expected<void, std::string> write(std::string_view text) override {
    std::lock_guard lock(mutex_);
    stored_ = std::string(text);
    return {};
  }
  std::expected<void, std::string> remove() override { return std::unexpected("not used"); }

  void fail_reads() {
    std::lock_guard lock(mutex_);
    stored_.reset();
  }
  void wait_for_reads(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ >= count; });
  }
  void release_one() {
    std::lock_guard lock(mutex_);
    ++released_;
    changed_.notify_all();
  }
  int started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> stored_;
  int started_ = 0;
  int released_ = 0;
};

class LifecycleRecordReadsTest : public testing::Test {
 protected:
  void store(const LifecycleRecord& record) { slot->write(secure_store::serialize_lifecycle_record(record)->view()); }
  LifecycleRecord pending_cleanup() {
    auto record = secure_store::empty_lifecycle_record(scope);
    record.cleanupPending = true;
    return record;
  }

  std::shared_ptr<HeldSlot> slot = std::make_shared<HeldSlot>();
  secure_store::LifecycleRecordStore lifecycle_store{scope, slot};
  LifecycleRecordReads reads;
};

TEST_F(LifecycleRecordReadsTest, CallersDuringAReadShareTheNextReadNotTheOneOnItsWay) {
  store(secure_store::empty_lifecycle_record(scope));
  std::expected<LifecycleRecord, std::string> first = std::unexpected("not read");
  std::thread early([&] { first = reads.load(lifecycle_store); });
  slot->wait_for_reads(1);

  // The record changes while the first read is on its way; those who ask now must see the change.
  store(pending_cleanup());
  std::vector<std::expected<LifecycleRecord, std::string>> later(8, std::unexpected("not read"));
  std::vector<std::thread> callers;
  for (auto& result : later) callers.emplace_back([&] { result = reads.load(lifecycle_store); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // they reach their wait
  EXPECT_EQ(slot->started(), 1) << "nobody starts a read of their own while one is on its way";

  slot->release_one();
  early.join();
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_FALSE(first->cleanupPending);

  slot->wait_for_reads(2);
  slot->release_one();
  for (auto& caller : callers) caller.join();
  for (const auto& result : later) {
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(result->cleanupPending) << "read after the caller asked";
  }
  EXPECT_EQ(slot->started(), 2) << "the callers who came together shared one read";
}

TEST_F(LifecycleRecordReadsTest, AFailedReadIsNotKeptForLaterCallers) {
  slot->fail_reads();
  std::expected<LifecycleRecord, std::string> failed = LifecycleRecord{};
  std::thread caller([&] { failed = reads.load(lifecycle_store); });
  slot->wait_for_reads(1);
  slot->release_one();
  caller.join();
  EXPECT_EQ(failed, std::unexpected(std::string("store unreachable")));

  store(pending_cleanup());
  std::thread again([&] { failed = reads.load(lifecycle_store); });
  slot->wait_for_reads(2);
  slot->release_one();
  again.join();
  ASSERT_TRUE(failed.has_value()) << failed.error();
  EXPECT_TRUE(failed->cleanupPending);
}

}  // namespace
}  // namespace corvala::backend
