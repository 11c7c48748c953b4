#pragma once
// The request gate's reads of the lifecycle record, shared by the requests that ask while one is on
// its way. Every caller still gets a record read after it asked: one that arrives during a read waits
// for the next one, which every caller arriving meanwhile shares. A burst of requests then costs two
// round trips to the credential store instead of one each, and none is admitted on an older record.

#include "secure_store/lifecycle_record.h"

#include <condition_variable>
#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <string>

namespace corvala::backend {

class LifecycleRecordReads {
 public:
  // `load_lifecycle_record(store)`, read no earlier than this call; blocks for the credential store.
  // A read that fails or throws fails (or throws to) every caller of its round, and is nobody's answer
  // after it: the next caller starts a new read.
  std::expected<secure_store::LifecycleRecord, std::string> load(const secure_store::LifecycleRecordStore& store);

  // Callers now waiting for a read that another caller runs: how a test knows a burst has arrived.
  std::size_t waiting() const;

 private:
  struct Round;
  void run(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Round>& round);

  mutable std::mutex mutex_;
  std::condition_variable round_ended_;
  std::size_t waiting_ = 0;
  std::shared_ptr<Round> running_;  // the read on its way, or the next one until a waiter starts it
  std::shared_ptr<Round> queued_;   // the read that callers arriving during `running_` wait for
};

}  // namespace corvala::backend
