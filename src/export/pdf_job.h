#pragma once
// One PDF job: the window's thread renders the shown page into a temporary file and reports
// through the completion channel; the detached finisher decides whether the waiting print
// command may use the file, deletes it when nobody will, and takes the job out of the registry.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "export/export_job_registry.h"
#include "export/one_shot.h"

namespace corvala::exports {

using CompletionSender = OneShotSender<bool>;
using CompletionReceiver = OneShotReceiver<bool>;
using HandOverSender = OneShotSender<bool>;
using HandOverReceiver = OneShotReceiver<bool>;

// Shared by a job and its completion handlers on the window's thread; whoever reports first
// takes the sender, so at most one outcome is ever sent.
struct CompletionSlot {
  explicit CompletionSlot(CompletionSender sender) : sender(std::move(sender)) {}

  std::optional<CompletionSender> take() {
    std::lock_guard lock(mutex);
    auto taken = std::move(sender);
    sender.reset();
    return taken;
  }

  std::mutex mutex;
  std::optional<CompletionSender> sender;
};

enum class Rendering { failed, succeeded };

// The outcome of the rendering of `temp_path`. When nobody receives it any more the file is deleted
// here, since no one else will.
void on_pdf_printed(CompletionSlot& slot, const std::filesystem::path& temp_path, Rendering rendering);

// Reads whether account access has stopped (the service client's lifecycle hold); it keeps the
// client alive for as long as the finisher needs it.
using LifecycleHold = std::function<bool()>;

// The finisher; runs detached and reports through the hand-over channel only.
void finish_export_job(ExportJobRegistry& registry, const std::filesystem::path& temp_path,
                       const LifecycleHold& lifecycle_hold, CompletionReceiver completion, std::uint64_t job_generation,
                       HandOverSender hand_over);

}  // namespace corvala::exports
