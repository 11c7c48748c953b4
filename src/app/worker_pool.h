#pragma once
// A fixed set of worker threads for the commands that must not run on the main thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvala::app {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  // Drops the tasks that have not started and waits for the running ones.
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the task and returns at once; nobody waits for it. Tasks must not throw.
  void submit(std::function<void()> task);

 private:
  void run_worker();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace corvala::app
