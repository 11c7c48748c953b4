#pragma once
// Worker threads for the commands that must not run on the main thread. Some commands block (a
// dialog, a PDF render, the credential store), so a task never waits behind a busy worker: a new
// thread starts whenever none is free, up to a cap. A thread that has had nothing to do for a while
// ends, so the threads of a burst do not stay. Requests on the wire hold no worker at all: they
// wait on the HTTPS client's network thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace corvala::app {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_threads, std::chrono::milliseconds idle_limit = std::chrono::seconds(10));
  // Drops the tasks that have not started and waits for the running ones. The application never
  // destroys its pool: its process ends with the tasks still running.
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the task and returns at once; nobody waits for it. Tasks must not throw.
  void submit(std::function<void()> task);

  // Threads that exist now, busy or idle.
  std::size_t thread_count() const;
  // Threads waiting for a task now.
  std::size_t idle_count() const;

 private:
  void run_worker();

  const std::size_t max_threads_;
  const std::chrono::milliseconds idle_limit_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable all_ended_;
  std::deque<std::function<void()>> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace corvala::app
