#pragma once
// The file-save dialog of the export and PDF roads: GTK's native file chooser, shown on the main
// thread and awaited from a worker.

#include <gtk/gtk.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "export/save_dialog.h"

namespace corvala::host {

// Main thread: shows the dialog built from `options` and returns at once; `done` is called once, on
// the main thread, with the chosen location (a path, or a URL for a place that is not local) or
// nothing when the dialog was closed without a choice.
void show_save_dialog(const exports::SaveDialogOptions& options,
                      std::function<void(std::optional<std::string> location)> done);

// Main thread, once the event loop has ended: answers every dialog still on screen as closed without
// a choice, so that no worker waits for an answer that can no longer come.
void cancel_open_save_dialogs();

// Any thread but the main one: shows the dialog on the main thread and waits for the user. Fails
// when called on the main thread (it would wait for itself) or when the dialog cannot run because
// the event loop has ended.
std::expected<std::optional<std::string>, std::string> choose_save_location(const exports::SaveDialogOptions& options);

}  // namespace corvala::host
