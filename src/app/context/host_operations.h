#pragma once
// What the command surface needs of the host that owns the window, the web view and the main loop.
// The host fills this once at start; the core never touches GTK or WebKit itself.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "export/pdf_job.h"
#include "export/save_dialog.h"
#include "lifecycle/browsing_data.h"

namespace corvala::app {

struct HostOperations {
  // Runs the function on the main thread soon, from any thread. Once the main loop has ended the function
  // must be destroyed without running (never kept forever), so that a waiting worker is released.
  std::function<void(std::function<void()>)> post_to_main;

  // Any thread: asks the main loop to end, so the program cleans up and exits with the code.
  std::function<void(int exit_code)> quit;

  // Any thread: ends the process at once with the code, whatever tasks are running; does not return.
  std::function<void(int exit_code)> end_process;

  // The user's local application data folder, or nothing when it cannot be resolved.
  std::function<std::optional<std::filesystem::path>()> local_data_folder;

  // Main thread: starts clearing every kind of browsing data of the main window's web view and reports
  // once through `done`, on the main thread (window_closed when the window no longer shows its view).
  std::function<void(lifecycle::BrowsingDataDone done)> clear_browsing_data;

  // Any thread but the main one: shows the file-save dialog on the main thread and waits for the user.
  exports::ChooseSaveLocation choose_save_location;

  // Any thread: hands the opening of the web view's print dialog to the main thread; false when it could
  // not be handed over.
  std::function<bool()> request_print_dialog;

  // Any thread: hands the rendering of the shown page as PDF into the path to the main thread, which
  // reports the outcome through the sender; false when it could not be handed over.
  std::function<bool(std::filesystem::path, exports::CompletionSender)> start_pdf_job;
};

}  // namespace corvala::app
