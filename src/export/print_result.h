#pragma once
// `native_print_result`: print the result page the web view shows, or save it as a PDF, after the
// service has confirmed the result's text export. The command bridge checks the calling window
// and the set-up state and reads the arguments before this runs.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "export/export_job_registry.h"
#include "export/pdf_job.h"
#include "export/result_text_confirmation.h"
#include "export/save_dialog.h"

namespace corvala::exports {

// What the print road needs of the native context and of the window.
struct PrintRoad {
  RequestGate request_gate;
  LifecycleHold lifecycle_hold;
  // Hands the web view's print dialog to the window's thread; false when it could not be handed over.
  std::function<bool()> request_print_dialog;
  // The web view's current URL, read on the window's thread; nothing when it cannot be read.
  std::function<std::optional<std::string>()> current_address;
  ChooseSaveLocation choose_save_location;
  // Hands the rendering of the shown page into the path to the window's thread, where it reports
  // through the sender; false when it could not be handed over (the sender is then dropped).
  std::function<bool(std::filesystem::path, CompletionSender)> start_pdf_job;
  std::filesystem::path install_data_dir;  // empty when the local data folder is unknown
  ExportJobRegistry* registry = &export_job_registry();
  std::chrono::steady_clock::duration render_limit = std::chrono::seconds(90);
};

inline constexpr std::size_t max_pdf_bytes = 8'388'608;

// How the page is printed: through the web view's own print dialog, or as a PDF file saved where the
// user chooses.
enum class PrintWith { pdf_file, system_dialog };

// Answers "opened", "saved" or "cancelled", or a user-facing failure. Blocks; run it on a worker.
std::expected<std::string, std::string> native_print_result(const PrintRoad& road, const std::string& task_id,
                                                            PrintWith print_with);

}  // namespace corvala::exports
