/*
 * Checks the update progress record: how byte counts are added, capped and reset, how the
 * announced length is parsed, and what readers see. Most tests build their own record, drive it
 * through its setters and judge the result from a snapshot. The last one goes through the
 * process-wide functions instead, so its final state outlives the test.
 */
#include "update/update_progress.h"

#include "update/updater.h"

#include <atomic>
#include <limits>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace corvala::update {
namespace {

constexpr auto max = std::numeric_limits<std::uint64_t>::max();

TEST(UpdateProgress, StartsIdleAndWritesItsKeysInOrder) {
  UpdateProgressRecord record;
  EXPECT_EQ(update_progress_to_json(record.snapshot()).dump(),
            R"({"phase":"idle","downloadedBytes":0,"totalBytes":0})");
}

TEST(UpdateProgress, AdditionSaturatesAndIsClampedToTheTotal) {
  struct Case {
    const char* what;
    std::uint64_t total, downloaded, add, expected;
  };
  // Downloaded bytes must end as min(downloaded + add, total), with the sum capped before the
  // clamp. In the wrapping row, 4000 + max would wrap to 3999 and pass under the 5000 total
  // unnoticed; saturating first gives max, which the clamp cuts to 5000.
  const Case cases[] = {
      {"nothing announced keeps zero", 0, 0, 4096, 0},
      {"within the total", 1000, 100, 250, 350},
      {"past the total stops at it", 1000, 900, 250, 1000},
      {"exactly the total", 1000, 750, 250, 1000},
      {"a wrapping sum saturates, then clamps", 5000, 4000, max, 5000},
      {"saturation at the largest total", max, max - 1, 10, max},
      {"adding nothing", 1000, 10, 0, 10},
  };
  for (const auto& c : cases) {
    UpdateProgressRecord record;
    record.set("downloading", c.downloaded, c.total);
    record.add(c.add);
    auto snapshot = record.snapshot();
    EXPECT_EQ(snapshot.downloadedBytes, c.expected) << c.what;
    EXPECT_EQ(snapshot.totalBytes, c.total) << c.what;
  }
}

TEST(UpdateProgress, ChunkRuleFollowsTheAnnouncedLength) {
  UpdateProgressRecord announced;
  announced.set("downloading", 0, 0);
  // The total is announced again with each chunk, and repeating it must keep the bytes counted so
  // far: 2000, 4000, then 6000 cut to 5000.
  for (int chunk = 0; chunk < 3; ++chunk) {
    announced.set_total(5000);
    announced.add(2000);
  }
  EXPECT_EQ(announced.snapshot().downloadedBytes, 5000u);
  announced.set("installing", 0, 0);
  auto done = announced.snapshot();
  EXPECT_EQ(done.phase, "installing");
  EXPECT_EQ(done.downloadedBytes, 0u);
  EXPECT_EQ(done.totalBytes, 0u);

  UpdateProgressRecord unannounced;
  unannounced.set("downloading", 0, 0);
  // With the total still 0, the clamp holds the count at 0 however many bytes arrive.
  unannounced.add(2000);
  EXPECT_EQ(unannounced.snapshot().downloadedBytes, 0u);
}

TEST(UpdateProgress, AnnouncedLengthIsAPlainDecimalContentLength) {
  struct Case {
    std::optional<std::string_view> header;
    std::optional<std::uint64_t> announced;
  };
  // One leading plus and leading zeros are accepted, but the rest must be digits only.
  // 18446744073709551615 is the largest value that fits 64 bits; one more yields no length rather
  // than a wrapped or capped number.
  const Case cases[] = {
      {"12", 12},
      {"+12", 12},
      {"0", 0},
      {"0012", 12},
      {"18446744073709551615", max},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"12a", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++12", std::nullopt},
      {"-12", std::nullopt},
      {" 12", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_announced_length(c.header), c.announced) << (c.header ? *c.header : "(no header)");
  }
}

TEST(UpdateProgress, DamagedRecordIgnoresWritesAndAnswersIdle) {
  UpdateProgressRecord record;
  record.set("downloading", 10, 100);
  // The exception must not escape change, or this test would fail here. It leaves the record
  // damaged for good: the half-written phase stays hidden and the three writes below have no
  // effect.
  record.change([](UpdateProgress& p) {
    p.phase = "half-written";
    throw std::runtime_error("writer failed");
  });
  record.set("installing", 0, 0);
  record.set_total(7);
  record.add(3);
  auto snapshot = record.snapshot();
  EXPECT_EQ(snapshot.phase, "idle");
  EXPECT_EQ(snapshot.downloadedBytes, 0u);
  EXPECT_EQ(snapshot.totalBytes, 0u);
}

TEST(UpdateProgress, SnapshotNeverSeesMoreDownloadedThanTotal) {
  UpdateProgressRecord record;
  std::atomic<bool> done = false;
  std::thread writer([&] {
    for (std::uint64_t round = 1; round <= 2000; ++round) {
      record.set("downloading", 0, 0);
      // Each round ends over its total, so the clamp is exercised while the reader runs: round 10
      // has total 30, adds 10, then 50, and must stop at 30.
      record.set_total(round * 3);
      record.add(round);
      record.add(round * 5);
    }
    done = true;
  });
  while (!done) {
    auto snapshot = record.snapshot();
    ASSERT_LE(snapshot.downloadedBytes, snapshot.totalBytes);
  }
  writer.join();
}

TEST(UpdateProgress, ProcessRecordSnapshotIsACopy) {
  set_update_progress("downloading", 1, 10);
  auto before = snapshot_update_progress();
  set_update_progress("installing", 0, 0);
  EXPECT_EQ(before.phase, "downloading");
  EXPECT_EQ(before.downloadedBytes, 1u);
  EXPECT_EQ(snapshot_update_progress().phase, "installing");
}

}  // namespace
}  // namespace corvala::update
