#include "app/commands/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

namespace corvala::app {
namespace {

TEST(WorkerPool, RunsTasksAtTheSameTime) {
  WorkerPool pool(3);
  std::latch all_started(3);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> finished = 0;
  for (int i = 0; i < 3; ++i) {
    pool.submit([&] {
      all_started.count_down();
      released.wait();
      ++finished;
    });
  }
  // Three tasks that wait for each other only finish when three threads run them at once.
  all_started.wait();
  release.set_value();
  while (finished < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
  // Four blocked tasks take all four threads; the other two wait for a free one.
  while (started < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(started, 4);
  release.set_value();
  while (finished < 6) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    // Give the worker time to come back to the queue before the next task arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One thread when the machine is idle; a slow scheduler may let a second start, never one per task.
  EXPECT_LT(threads.size(), static_cast<std::size_t>(tasks));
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (pool.thread_count() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(pool.thread_count(), 0u);

  // A later task still finds a thread.
  std::promise<void> ran;
  pool.submit([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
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
    // The running task is released only after the pool has begun shutting down.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      release.set_value();
    });
  }
  releaser.join();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace corvala::app
