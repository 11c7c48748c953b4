/*
 * Checks an export, asks the user for a location and writes the bytes there through the atomic
 * writer. native_save_file makes its checks before a dialog opens and then calls
 * save_export_with_dialog, which does not repeat them. A dialog closed without a choice counts as
 * a false result, not as an error.
 */
#include "export/save_export.h"

#include "common/try.h"
#include "export/atomic_save.h"
#include "export/json_volume.h"
#include "export/location.h"

#include <cstddef>
#include <cstdio>

namespace corvala::exports {

namespace {

constexpr std::size_t max_volume_bytes = 65'536;
constexpr std::uint32_t max_volume_number = 1'000'000;

bool is_export_format(const std::string& format) { return format == "docx" || format == "json" || format == "txt"; }

}  // namespace

SaveDialogOptions export_dialog_options(const std::string& format, std::optional<std::uint32_t> part) {
  if (format == "json") {
    char number[16];
    // Pads to four digits: part 7 gives "0007", while 1'000'000 keeps its seven. Even the largest
    // 32-bit value has ten digits and fits the buffer.
    std::snprintf(number, sizeof number, "%04u", part.value_or(0));
    return {.default_name = std::string("账户资料-第") + number + "卷.json",
            .filter_name = "成果文件",
            .filter_extension = "json"};
  }
  return {.default_name = "我的成果." + format, .filter_name = "成果文件", .filter_extension = format};
}

std::expected<bool, std::string> save_export_with_dialog(const std::string& format, std::span<const std::uint8_t> bytes,
                                                         std::optional<std::uint32_t> part,
                                                         const ChooseSaveLocation& choose) {
  const auto chosen = choose(export_dialog_options(format, part));
  if (!chosen) return std::unexpected(export_dialog_failed_text);
  // Two layers: the outer one failed above if the dialog did not work, the inner one is empty when
  // the user chose nothing.
  if (!*chosen) return false;
  const auto path = location_to_path(**chosen);
  if (!path) return std::unexpected(location_unusable_text);
  // An account's data export is for its owner alone.
  const auto access = format == "json" ? SavedFileAccess::owner_only : SavedFileAccess::as_umask_allows;
  CORVALA_TRY(save_file_atomically(*path, bytes, access));
  return true;
}

std::expected<bool, std::string> native_save_file(const std::string& format, std::span<const std::uint8_t> bytes,
                                                  std::optional<std::uint32_t> part, const ChooseSaveLocation& choose) {
  if (!is_export_format(format) || bytes.empty() || bytes.size() > max_export_bytes) {
    return std::unexpected(export_file_invalid_text);
  }
  if (format == "json") {
    // The order matters: `part` is tested before it is dereferenced, and the size limit keeps
    // larger input from the volume check. For "docx" and "txt" the part number is not checked.
    const bool volume_ok = part && *part >= 1 && *part <= max_volume_number && bytes.size() <= max_volume_bytes &&
                           is_valid_json_volume(bytes);
    if (!volume_ok) return std::unexpected(export_volume_invalid_text);
  }
  return save_export_with_dialog(format, bytes, part, choose);
}

std::expected<void, std::string> native_share_result() { return std::unexpected(share_refused_text); }

}  // namespace corvala::exports
