/*
 * Passes one rendering outcome to the waiting finisher, which then hands the temporary file over
 * or deletes it.
 */
#include "export/pdf_job.h"

#include <system_error>

namespace corvala::exports {

void on_pdf_printed(CompletionSlot& slot, const std::filesystem::path& temp_path, Rendering rendering) {
  auto sender = slot.take();
  if (!sender) return;
  if (!sender->send(rendering == Rendering::succeeded)) {
    std::error_code ignored;
    std::filesystem::remove(temp_path, ignored);
  }
}

void finish_export_job(ExportJobRegistry& registry, const std::filesystem::path& temp_path,
                       const LifecycleHold& lifecycle_hold, CompletionReceiver completion, std::uint64_t job_generation,
                       HandOverSender hand_over) {
  // A sender dropped without a report counts as a failed rendering.
  const bool rendered = completion.receive().value_or(false);

  auto held = registry.lock();
  if (!held) return;  // a broken registry: no bookkeeping; the command sees the channel close
  // The lock is held to the end, so no clean-up can advance the generation between this check and
  // the hand-over.
  bool good = rendered && (*held)->generation == job_generation && !lifecycle_hold();
  if (good) good = hand_over.send(true);
  if (!good) {
    std::error_code ignored;
    std::filesystem::remove(temp_path, ignored);
  }
  (*held)->jobs.erase(temp_path.native());
}

}  // namespace corvala::exports
