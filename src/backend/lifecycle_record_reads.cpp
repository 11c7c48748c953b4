#include "backend/lifecycle_record_reads.h"

#include <optional>
#include <utility>

namespace corvala::backend {

using Loaded = std::expected<secure_store::LifecycleRecord, std::string>;

struct LifecycleRecordReads::Round {
  explicit Round(const secure_store::LifecycleRecordStore& s) : store(&s) {}
  const secure_store::LifecycleRecordStore* store;
  bool started = false;
  std::optional<Loaded> result;
};

Loaded LifecycleRecordReads::load(const secure_store::LifecycleRecordStore& store) {
  std::unique_lock lock(mutex_);
  if (!running_) {
    running_ = std::make_shared<Round>(store);
    auto round = running_;
    run(lock, round);
    return *round->result;
  }
  if (!queued_) queued_ = std::make_shared<Round>(store);
  // Only a read of the same record can stand for this caller's own.
  if (queued_->store != &store) {
    lock.unlock();
    return secure_store::load_lifecycle_record(store);
  }
  auto round = queued_;
  round_ended_.wait(lock, [&] { return round->result || (running_ == round && !round->started); });
  if (!round->result) run(lock, round);
  return *round->result;
}

// With the lock held on entry and on return; the read itself runs without it.
void LifecycleRecordReads::run(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Round>& round) {
  round->started = true;
  lock.unlock();
  Loaded loaded = secure_store::load_lifecycle_record(*round->store);
  lock.lock();
  round->result = std::move(loaded);
  // The callers that came during this read now have theirs started, by the first of them to wake.
  running_ = std::exchange(queued_, nullptr);
  round_ended_.notify_all();
}

}  // namespace corvala::backend
