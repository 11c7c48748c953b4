// The gate's shared reads of the lifecycle record: callers that arrive during a read share the next
// one, never the read already on its way, and a failed read is nobody's cached answer.

#include "backend/lifecycle_record_reads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvala::backend {
namespace {

using secure_store::LifecycleRecord;

const std::string scope(64, 'c');

// How one read goes wrong.
enum class Misread { fails, throws };

// A slot whose reads take the stored text when they start, then wait until the test lets them end.
class HeldSlot : public secure_store::CredentialSlot {
 public:
  std::expected<std::optional<common::SecretText>, std::string> read() override {
    std::unique_lock lock(mutex_);
    const int index = started_++;
    auto text = stored_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ > index; });
    if (const auto misread = misreads_.find(index); misread != misreads_.end()) {
      if (misread->second == Misread::throws) throw std::runtime_error("store crashed");
      text.reset();
    }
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
  // The read with this index (0 for the first) goes wrong when it is released.
  void misread(int index, Misread how) {
    std::lock_guard lock(mutex_);
    misreads_[index] = how;
  }
  // False when that many reads have not started within a minute.
  bool wait_for_reads(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return started_ >= count; });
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
  std::map<int, Misread> misreads_;
  int started_ = 0;
  int released_ = 0;
};

// Until `count` callers wait for the read on its way; false when they still do not after a minute.
bool all_wait(const LifecycleRecordReads& reads, std::size_t count) {
  const auto hung = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (reads.waiting() < count) {
    if (std::chrono::steady_clock::now() > hung) return false;
    std::this_thread::yield();
  }
  return true;
}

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
  EXPECT_TRUE(all_wait(reads, later.size()));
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

// One request's read on a thread of its own, as a text: "read", the failure, or what it threw. The
// thread holds what it uses, so a read that never ends fails the test instead of hanging it.
std::future<std::string> ask(std::shared_ptr<LifecycleRecordReads> reads,
                             std::shared_ptr<const secure_store::LifecycleRecordStore> store) {
  std::promise<std::string> promise;
  auto outcome = promise.get_future();
  std::thread([reads, store, promise = std::move(promise)]() mutable {
    try {
      const auto loaded = reads->load(*store);
      promise.set_value(loaded ? std::string("read") : loaded.error());
    } catch (const std::exception& thrown) {
      promise.set_value(std::string("threw: ") + thrown.what());
    }
  }).detach();
  return outcome;
}

std::string settled(std::future<std::string>& outcome) {
  if (outcome.wait_for(std::chrono::minutes(1)) != std::future_status::ready) return "still waiting";
  return outcome.get();
}

TEST_F(LifecycleRecordReadsTest, AReadThatFailsOrThrowsFailsItsRoundAndTheNextCallerReadsAgain) {
  for (const auto& [how, failure] :
       {std::pair{Misread::fails, "store unreachable"}, std::pair{Misread::throws, "threw: store crashed"}}) {
    SCOPED_TRACE(failure);
    auto held = std::make_shared<HeldSlot>();
    held->write(secure_store::serialize_lifecycle_record(secure_store::empty_lifecycle_record(scope))->view());
    auto shared_reads = std::make_shared<LifecycleRecordReads>();
    auto record_store = std::make_shared<const secure_store::LifecycleRecordStore>(scope, held);

    // The first read goes wrong with its only caller.
    held->misread(0, how);
    auto alone = ask(shared_reads, record_store);
    ASSERT_TRUE(held->wait_for_reads(1)) << "no read started";
    held->release_one();
    EXPECT_EQ(settled(alone), failure);

    // The next caller starts a read of its own; the callers who come meanwhile share the one after,
    // which goes wrong for all of them.
    auto next = ask(shared_reads, record_store);
    ASSERT_TRUE(held->wait_for_reads(2)) << "no read started";
    std::vector<std::future<std::string>> sharing;
    for (int i = 0; i < 3; ++i) sharing.push_back(ask(shared_reads, record_store));
    ASSERT_TRUE(all_wait(*shared_reads, sharing.size()));
    held->misread(2, how);
    held->release_one();
    EXPECT_EQ(settled(next), "read");
    ASSERT_TRUE(held->wait_for_reads(3)) << "no read started";
    held->release_one();
    for (auto& outcome : sharing) EXPECT_EQ(settled(outcome), failure);

    auto after = ask(shared_reads, record_store);
    ASSERT_TRUE(held->wait_for_reads(4)) << "no read started";
    held->release_one();
    EXPECT_EQ(settled(after), "read") << "a read that went wrong is nobody's answer after it";
    EXPECT_EQ(held->started(), 4);
  }
}

}  // namespace
}  // namespace corvala::backend
