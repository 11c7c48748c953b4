#include "app/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>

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
