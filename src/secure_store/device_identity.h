#pragma once
// The installation's device identifier, kept in the device slot and in the "device-id" file.

#include "secure_store/credential_slot.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvala::secure_store {

struct DeviceIdentity {
  std::string platform;
  std::string deviceId;
  bool operator==(const DeviceIdentity&) const = default;
};

inline constexpr const char* device_id_file_name = "device-id";

// The text with Unicode White_Space trimmed from both ends (U+FEFF stays), when what remains is a canonical
// identifier.
std::optional<std::string> check_device_identifier(std::string_view text);

// Reconciles the slot copy and the file copy: the valid slot copy wins, then the valid file copy, else a new
// identifier. The file is written only when it is missing (exclusive creation, flushed); the slot is written
// unless it already held the chosen identifier, and is read back and compared.
std::expected<std::string, std::string> prepare_device_identity(const std::filesystem::path& install_dir,
                                                                const SharedSlot& device_slot);

// Writes the identifier of a completed device recovery back into both device records: the slot (read back
// and compared), then the file, replaced through a temporary copy and a backup of the earlier file.
// Fails with "本机缺少系统身份存储" when there is no device slot.
std::expected<void, std::string> restore_device_record(const std::filesystem::path& install_dir,
                                                       const SharedSlot& device_slot, std::string_view device_id);

}  // namespace corvala::secure_store
