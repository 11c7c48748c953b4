/*
 * Drives the one-shot channel, the callback that reports a printed PDF, and the finisher that
 * decides what becomes of a job. The rendering outcome goes into the finisher through one channel
 * and its verdict comes out through another, while the registry of running jobs is shared state.
 * The outcome is sent, or its sender dropped, before finish_export_job is called, so the finisher
 * runs on the test's own thread with nothing to wait for.
 */
#include "export/pdf_job.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_directory.h"

namespace corvala::exports {
namespace {

using namespace std::chrono_literals;
using test::TempDirectory;
using test::write_file;

TEST(OneShot, CarriesOneValueAndClosesWhenTheSenderGoes) {
  auto [sender, receiver] = make_one_shot<bool>();
  std::thread later([s = std::move(sender)]() mutable {
    // The pause makes it likely that receive() is already blocked when the value comes.
    std::this_thread::sleep_for(20ms);
    s.send(true);
  });
  EXPECT_EQ(receiver.receive(), std::optional<bool>(true));
  later.join();

  auto [dropped, waiting] = make_one_shot<bool>();
  // Assigning an empty sender ends the real one without a send, which must give the receiver no
  // value. The 10 s only bound the wait.
  std::thread drop([s = std::move(dropped)]() mutable { s = OneShotSender<bool>(); });
  EXPECT_EQ(waiting.receive_for(10s), std::nullopt);
  drop.join();
}

TEST(OneShot, ASendToAReceiverThatIsGoneFails) {
  auto [sender, receiver] = make_one_shot<bool>();
  receiver = OneShotReceiver<bool>();
  EXPECT_FALSE(sender.send(true));
}

TEST(OnPdfPrinted, SendsTheFirstOutcomeOnly) {
  auto [sender, receiver] = make_one_shot<bool>();
  CompletionSlot slot(std::move(sender));

  on_pdf_printed(slot, "/nonexistent", Rendering::failed);
  // The first report uses up the sender in the slot, so this success must not replace the false
  // already sent.
  on_pdf_printed(slot, "/nonexistent", Rendering::succeeded);

  EXPECT_EQ(receiver.receive(), std::optional<bool>(false));
}

TEST(OnPdfPrinted, DeletesTheFileWhenNobodyReceivesAnyMore) {
  TempDirectory folder;
  const auto file = folder.path() / "late.pdf";
  write_file(file, "%PDF-late");
  auto [sender, receiver] = make_one_shot<bool>();
  CompletionSlot slot(std::move(sender));
  receiver = OneShotReceiver<bool>();

  on_pdf_printed(slot, file, Rendering::succeeded);

  EXPECT_FALSE(std::filesystem::exists(file));
}

// One finished job: what the finisher decided, seen from outside.
struct Outcome {
  std::optional<bool> handed_over;
  bool file_kept;
  bool still_registered;
};

// never_reported is not the same as failed: the sender goes away without sending anything.
enum class RenderingEnd { succeeded, failed, never_reported };

// Runs one job through the finisher. The job is passed generation 0, so it counts as current
// unless generation_moved has raised the registry's counter first.
Outcome finish(RenderingEnd rendering, bool generation_moved, bool hold, bool command_waiting) {
  TempDirectory folder;
  const auto file = folder.path() / "selvane-pdf-0f8fad5b-d9cb-469f-a165-70867728950e.pdf";
  write_file(file, "%PDF-1.7");
  ExportJobRegistry registry;
  (*registry.lock())->jobs.insert(file.string());
  auto [completion_sender, completion_receiver] = make_one_shot<bool>();
  auto [hand_over_sender, hand_over_receiver] = make_one_shot<bool>();
  if (rendering == RenderingEnd::succeeded) completion_sender.send(true);
  if (rendering == RenderingEnd::failed) completion_sender.send(false);
  // Ends the sender in all three cases. A value already sent must still arrive; with
  // never_reported the closed channel is what keeps the finisher from waiting.
  completion_sender = CompletionSender();
  if (generation_moved) ++(*registry.lock())->generation;
  if (!command_waiting) hand_over_receiver = HandOverReceiver();

  finish_export_job(
      registry, file, [hold] { return hold; }, std::move(completion_receiver), 0, std::move(hand_over_sender));

  // The finisher has returned, so 0 s is enough to read its verdict. All three values are taken
  // before folder goes out of scope.
  return {.handed_over = hand_over_receiver.receive_for(0s),
          .file_kept = std::filesystem::exists(file),
          .still_registered = (*registry.lock())->jobs.contains(file.string())};
}

TEST(FinishExportJob, HandsOverOnlyAGoodJobAndDeletesEveryOtherFile) {
  struct Case {
    const char* name;
    RenderingEnd rendering;
    bool generation_moved;
    bool hold;
    bool command_waiting;
    bool handed_over;
  };
  const Case cases[] = {
      {"rendered, nothing changed", RenderingEnd::succeeded, false, false, true, true},
      {"rendering failed", RenderingEnd::failed, false, false, true, false},
      {"job never reported", RenderingEnd::never_reported, false, false, true, false},
      {"clean-up during rendering", RenderingEnd::succeeded, true, false, true, false},
      {"account access stopped", RenderingEnd::succeeded, false, true, true, false},
      {"command gave up waiting", RenderingEnd::succeeded, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = finish(c.rendering, c.generation_moved, c.hold, c.command_waiting);
    EXPECT_EQ(outcome.handed_over.has_value(), c.handed_over);
    // The same column serves both checks: the file survives exactly when the job was handed over.
    EXPECT_EQ(outcome.file_kept, c.handed_over);
    EXPECT_FALSE(outcome.still_registered);
  }
}

TEST(FinishExportJob, TwoJobsInFlightEndIndependently) {
  ExportJobRegistry registry;
  (*registry.lock())->jobs = {"/cache/one.pdf", "/cache/two.pdf"};
  auto [completion_sender, completion_receiver] = make_one_shot<bool>();
  auto [hand_over_sender, hand_over_receiver] = make_one_shot<bool>();
  completion_sender.send(false);

  finish_export_job(
      registry, "/cache/one.pdf", [] { return false; }, std::move(completion_receiver), 0, std::move(hand_over_sender));

  // The failed job must take out its own entry by path; clearing the whole set would lose the job
  // still running.
  EXPECT_EQ((*registry.lock())->jobs, std::unordered_set<std::string>{"/cache/two.pdf"});
}

TEST(FinishExportJob, ABrokenRegistryKeepsTheEntryAndClosesTheHandOver) {
  TempDirectory folder;
  const auto file = folder.path() / "job.pdf";
  write_file(file, "%PDF-1.7");
  ExportJobRegistry registry;
  (*registry.lock())->jobs.insert(file.string());
  try {
    auto held = registry.lock();
    // Leaving the scope by an exception while the lock is held breaks the registry: later lock()
    // calls give no value.
    throw std::runtime_error("failed under the lock");
  } catch (const std::runtime_error&) {}
  auto [completion_sender, completion_receiver] = make_one_shot<bool>();
  auto [hand_over_sender, hand_over_receiver] = make_one_shot<bool>();
  completion_sender.send(true);

  finish_export_job(
      registry, file, [] { return false; }, std::move(completion_receiver), 0, std::move(hand_over_sender));

  EXPECT_EQ(hand_over_receiver.receive_for(0s), std::nullopt);
  // Unlike the refusals in the table above, this one leaves the file in place, although the
  // rendering succeeded.
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace corvala::exports
