#include "app/commands/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "support/hang_limit.h"

namespace corvala::app {
namespace {

using test::hung;

// Until `holds` is true; false when it still is not after a minute.
bool eventually(const std::function<bool()>& holds) {
  const auto end = std::chrono::steady_clock::now() + hung;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(WorkerPool, RunsTasksAtTheSameTime) {
  WorkerPool pool(3);
  std::latch all_started(3);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::latch all_finished(3);
  for (int i = 0; i < 3; ++i) {
    pool.submit([&] {
      all_started.count_down();
      released.wait();
      all_finished.count_down();
    });
  }
  // Three tasks that wait for each other only finish when three threads run them at once.
  all_started.wait();
  release.set_value();
  all_finished.wait();
}

TEST(WorkerPool, AddsThreadsUpToItsCapWhileTasksBlock) {
  WorkerPool pool(4);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started = 0;
  std::atomic<int> finished = 0;
  for (int i = 0; i < 6; ++i) {
    pool.submit([&] {
      ++started;
      released.wait();
      ++finished;
    });
  }
  // Four blocked tasks take all four threads; the other two wait for a free one (threads start in
  // `submit`, so no fifth can come later).
  ASSERT_TRUE(eventually([&] { return started == 4; }));
  EXPECT_EQ(pool.thread_count(), 4u);
  EXPECT_EQ(started, 4);
  release.set_value();
  ASSERT_TRUE(eventually([&] { return finished == 6; }));
}

TEST(WorkerPool, ReusesAFreeThreadInsteadOfStartingAnother) {
  WorkerPool pool(64);
  std::set<std::thread::id> threads;
  std::mutex threads_mutex;
  constexpr int tasks = 10;
  for (int i = 0; i < tasks; ++i) {
    std::promise<void> done;
    pool.submit([&] {
      std::lock_guard lock(threads_mutex);
      threads.insert(std::this_thread::get_id());
      done.set_value();
    });
    done.get_future().wait();
    // The next task comes once the worker is back at the queue.
    ASSERT_TRUE(eventually([&] { return pool.idle_count() == 1; }));
  }
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(pool.thread_count(), 1u);
}

TEST(WorkerPool, ThreadsOfABurstEndOnceIdle) {
  WorkerPool pool(8, std::chrono::milliseconds(100));
  std::latch all_started(8);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < 8; ++i) {
    pool.submit([&] {
      all_started.count_down();
      released.wait();
    });
  }
  all_started.wait();
  EXPECT_EQ(pool.thread_count(), 8u);
  release.set_value();
  EXPECT_TRUE(eventually([&] { return pool.thread_count() == 0; }));

  // A later task still finds a thread.
  std::promise<void> ran;
  pool.submit([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(hung), std::future_status::ready);
}

TEST(WorkerPool, DropsQueuedTasksAndWaitsForRunningOnesWhenDestroyed) {
  std::atomic<int> ran = 0;
  std::promise<void> started;
  std::promise<void> release;
  std::thread releaser;
  {
    WorkerPool pool(1);
    pool.submit([&] {
      started.set_value();
      release.get_future().wait();
      ++ran;
    });
    pool.submit([&] { ++ran; });
    started.get_future().wait();
    // The running task is released only after the pool has begun shutting down, which is when it
    // drops a task given to it instead of queueing it.
    releaser = std::thread([&] {
      for (;;) {
        auto probe = std::make_shared<int>();
        std::weak_ptr<int> watched = probe;
        pool.submit([probe] {});
        probe.reset();
        if (watched.expired()) break;
        std::this_thread::yield();
      }
      release.set_value();
    });
  }
  releaser.join();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace corvala::app
