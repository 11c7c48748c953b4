/*
 * Runs queued tasks on a fixed set of threads. submit and the workers share the queue and the stop
 * flag under one mutex. The destructor sets the flag, empties the queue and joins the threads, so
 * it must not run on one of them.
 */
#include "app/worker_pool.h"

#include <utility>

namespace corvala::app {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run_worker(); });
}

WorkerPool::~WorkerPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  ready_.notify_all();
  for (auto& thread : threads_) thread.join();
  // `dropped` is released here, outside the lock: a task's captures may take locks of their own.
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // A task submitted after the stop is dropped without notice.
    if (stopping_) return;
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkerPool::run_worker() {
  for (;;) {
    // Declared inside the loop so that a finished task and its captures are released before the
    // next wait.
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace corvala::app
