#include "app/commands/worker_pool.h"

#include <thread>
#include <utility>

namespace corvala::app {

WorkerPool::WorkerPool(std::size_t max_threads, std::chrono::milliseconds idle_limit)
    : max_threads_(max_threads), idle_limit_(idle_limit) {}

WorkerPool::~WorkerPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
    ready_.notify_all();
    // Threads end on their own (they are detached); each says so under the lock as its last act.
    all_ended_.wait(lock, [this] { return threads_ == 0; });
  }
  // `dropped` is released here, outside the lock: a task's captures may take locks of their own.
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
    if (queue_.size() > idle_ && threads_ < max_threads_) {
      std::thread([this] { run_worker(); }).detach();
      ++threads_;
    }
  }
  // After the lock is let go: a worker woken while it is held would only wait for it again, a second
  // wake-up for every task.
  ready_.notify_one();
}

std::size_t WorkerPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

std::size_t WorkerPool::idle_count() const {
  std::lock_guard lock(mutex_);
  return idle_;
}

void WorkerPool::run_worker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    const bool has_work = ready_.wait_for(lock, idle_limit_, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_ || !has_work) break;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // its captures go before the lock is taken again
    lock.lock();
  }
  --threads_;
  // Under the lock: once the destructor sees the count at zero, no thread touches the pool again.
  all_ended_.notify_all();
}

}  // namespace corvala::app
