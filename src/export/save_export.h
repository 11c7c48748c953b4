#pragma once
// Saving an exported Word, text or JSON file through the save dialog, and the refusal of sharing.
// The command bridge checks the calling window and reads the arguments before these run.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "export/save_dialog.h"

namespace corvala::exports {

// The most a saved file may hold, in bytes, whatever its format.
inline constexpr std::size_t max_export_bytes = 8'388'608;

inline constexpr const char* export_file_invalid_text = "导出文件无效";
inline constexpr const char* export_volume_invalid_text = "账号导出分卷无效";
inline constexpr const char* export_dialog_failed_text = "导出窗口未能完成";
inline constexpr const char* share_refused_text = "当前平台请使用复制或导出";

// The dialog settings for a file of `format`; `part` names the volume of a "json" export.
SaveDialogOptions export_dialog_options(const std::string& format, std::optional<std::uint32_t> part);

// The blocking part: the dialog, then the atomic write. True when saved, false when cancelled.
std::expected<bool, std::string> save_export_with_dialog(const std::string& format, std::span<const std::uint8_t> bytes,
                                                         std::optional<std::uint32_t> part,
                                                         const ChooseSaveLocation& choose);

// `native_save_file` after the window check: checks kind, size and volume, then saves.
// Blocks while the dialog is open; run it on a worker.
std::expected<bool, std::string> native_save_file(const std::string& format, std::span<const std::uint8_t> bytes,
                                                  std::optional<std::uint32_t> part, const ChooseSaveLocation& choose);

// `native_share_result` after the window check: this platform offers no share sheet.
std::expected<void, std::string> native_share_result();

}  // namespace corvala::exports
