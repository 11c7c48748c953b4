#pragma once
// Worker threads for the commands that must not run on the main thread. Commands block (on the
// network, a dialog, a PDF render), so a task never waits behind a busy worker: a new thread starts
// whenever none is free, up to a cap, and threads stay for later tasks.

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
  explicit WorkerPool(std::size_t max_threads);
  // Drops the tasks that have not started and waits for the running ones.
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the task and returns at once; nobody waits for it. Tasks must not throw.
  void submit(std::function<void()> task);

 private:
  void run_worker();

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace corvala::app
