#pragma once
// The platform's file-save dialog as the export commands see it.

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace corvala::exports {

// What a save dialog is built with; no title, starting folder or owner window is set.
struct SaveDialogOptions {
  std::string default_name;
  std::string filter_name;       // the one file-type filter
  std::string filter_extension;  // its only extension, without the dot
};

// Shows the dialog and waits, blocking the calling thread (never the main thread), for the
// user. The chosen location (a path, or a file URL), nothing when the dialog was closed without
// a choice, or a failure when the dialog could not be shown or did not finish.
using ChooseSaveLocation =
    std::function<std::expected<std::optional<std::string>, std::string>(const SaveDialogOptions&)>;

inline constexpr const char* location_unusable_text = "当前保存位置不可用";

}  // namespace corvala::exports
