#include "platform/host/gtk_save_dialog.h"

#include <future>
#include <map>
#include <memory>
#include <utility>

#include "platform/glib_ptr.h"
#include "platform/host/gtk_main_thread.h"

namespace corvala::host {
namespace {

using DoneHandler = std::function<void(std::optional<std::string>)>;

// The dialogs on screen, each with its handler; main thread only. Once the loop has ended none of
// them can answer, so they are answered as cancelled then.
std::map<GtkNativeDialog*, DoneHandler*>& open_dialogs() {
  static std::map<GtkNativeDialog*, DoneHandler*> dialogs;
  return dialogs;
}

std::optional<std::string> chosen_location(GtkFileChooser* chooser) {
  if (GCharPtr path{gtk_file_chooser_get_filename(chooser)}) return std::string(path.get());
  if (GCharPtr uri{gtk_file_chooser_get_uri(chooser)}) return std::string(uri.get());
  return std::nullopt;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  const auto* done = static_cast<DoneHandler*>(data);
  open_dialogs().erase(dialog);
  std::optional<std::string> location;
  if (response == GTK_RESPONSE_ACCEPT) location = chosen_location(GTK_FILE_CHOOSER(dialog));
  (*done)(std::move(location));
  g_object_unref(dialog);  // the reference of show_save_dialog; frees the handler with the dialog
}

void free_handler(gpointer data, GClosure*) { delete static_cast<DoneHandler*>(data); }

}  // namespace

void show_save_dialog(const exports::SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) {
  // No title, parent or starting folder: GTK's own defaults.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_current_name(chooser, options.default_name.c_str());
  // Saving over an existing file is the user's decision, never a silent one.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

  GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
  gtk_file_filter_set_name(filter, options.filter_name.c_str());
  gtk_file_filter_add_pattern(filter, ("*." + options.filter_extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);

  auto* handler = new DoneHandler(std::move(done));
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), handler, free_handler, GConnectFlags(0));
  open_dialogs().emplace(GTK_NATIVE_DIALOG(dialog), handler);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void cancel_open_save_dialogs() {
  // The dialogs themselves stay: the process is ending. Only whoever waits for them is released.
  auto dialogs = std::exchange(open_dialogs(), {});
  for (auto& [dialog, done] : dialogs) (*done)(std::nullopt);
}

std::expected<std::optional<std::string>, std::string> choose_save_location(const exports::SaveDialogOptions& options) {
  if (on_main_thread()) return std::unexpected("the save dialog must be awaited off the main thread");
  auto chosen = std::make_shared<std::promise<std::optional<std::string>>>();
  auto answer = chosen->get_future();
  // The promise is held by the posted work, then by the dialog's handler: if either is dropped
  // unrun, the promise breaks and the wait below ends.
  post_to_main([options, chosen = std::move(chosen)]() mutable {
    show_save_dialog(options, [chosen = std::move(chosen)](std::optional<std::string> location) {
      chosen->set_value(std::move(location));
    });
  });
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return std::unexpected("the save dialog did not run");
  }
}

}  // namespace corvala::host
