#include "backend/lifecycle_record_reads.h"

#include <exception>
#include <optional>
#include <utility>

namespace corvala::backend {

using Loaded = std::expected<secure_store::LifecycleRecord, std::string>;

struct LifecycleRecordReads::Round {
  explicit Round(const secure_store::LifecycleRecordStore& s) : store(&s) {}
  const secure_store::LifecycleRecordStore* store;
  bool started = false;
  bool settled = false;
  std::optional<Loaded> result;
  std::exception_ptr thrown;  // what the read threw instead, for every caller of the round

  Loaded outcome() const {
    if (thrown) std::rethrow_exception(thrown);
    return *result;
  }
};

Loaded LifecycleRecordReads::load(const secure_store::LifecycleRecordStore& store) {
  std::unique_lock lock(mutex_);
  if (!running_) {
    running_ = std::make_shared<Round>(store);
    auto round = running_;
    run(lock, round);
    return round->outcome();
  }
  if (!queued_) queued_ = std::make_shared<Round>(store);
  // Only a read of the same record can stand for this caller's own.
  if (queued_->store != &store) {
    lock.unlock();
    return secure_store::load_lifecycle_record(store);
  }
  auto round = queued_;
  ++waiting_;
  round_ended_.wait(lock, [&] { return round->settled || (running_ == round && !round->started); });
  --waiting_;
  if (!round->settled) run(lock, round);
  return round->outcome();
}

std::size_t LifecycleRecordReads::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

// With the lock held on entry and on return; the read itself runs without it. A read that throws
// settles its round too, or every later caller would wait for it forever.
void LifecycleRecordReads::run(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Round>& round) {
  round->started = true;
  lock.unlock();
  std::optional<Loaded> loaded;
  std::exception_ptr thrown;
  try {
    loaded = secure_store::load_lifecycle_record(*round->store);
  } catch (...) {
    thrown = std::current_exception();
  }
  lock.lock();
  round->result = std::move(loaded);
  round->thrown = std::move(thrown);
  round->settled = true;
  // The callers that came during this read now have theirs started, by the first of them to wake.
  running_ = std::exchange(queued_, nullptr);
  round_ended_.notify_all();
}

}  // namespace corvala::backend
