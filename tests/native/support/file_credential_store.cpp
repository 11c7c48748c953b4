/*
 * Keeps each credential in a file named "c-" plus the target's bytes in hex. Reading, writing and
 * removing all find the file through file_of, and enumerate turns the names back into targets with
 * text_of_hex. The object holds nothing but the directory path, so a new one over the same
 * directory sees the same entries.
 */
#include "support/file_credential_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace corvala::test {
namespace {

constexpr const char* hex_digits = "0123456789abcdef";

// Targets hold "/" and other bytes a file name cannot: the name is the target's bytes in hex.
std::string hex_of(std::string_view text) {
  std::string hex;
  // The byte must be unsigned: a signed char above 0x7F would shift to a negative index. A slash,
  // 0x2F, becomes "2f".
  for (const unsigned char byte : text) {
    hex += hex_digits[byte >> 4];
    hex += hex_digits[byte & 15];
  }
  return hex;
}

std::optional<std::string> text_of_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const char* high = std::strchr(hex_digits, hex[i]);
    const char* low = std::strchr(hex_digits, hex[i + 1]);
    // strchr also finds the terminator when asked for a NUL, hence the extra tests. Upper-case
    // digits are refused too, as hex_of does not write them.
    if (high == nullptr || low == nullptr || *high == '\0' || *low == '\0') return std::nullopt;
    text += static_cast<char>(((high - hex_digits) << 4) | (low - hex_digits));
  }
  return text;
}

std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

FileCredentialStore::FileCredentialStore(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::filesystem::create_directories(directory_);
}

// A target of n bytes gives a name of 2n + 2 characters, so the file system's limit on names also
// limits targets.
std::filesystem::path FileCredentialStore::file_of(std::string_view target) const {
  return directory_ / ("c-" + hex_of(target));
}

std::expected<std::optional<common::SecretText>, std::string> FileCredentialStore::read(std::string_view target) {
  std::ifstream in(file_of(target), std::ios::binary);
  if (!in) return std::optional<common::SecretText>();
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file yields a present but empty secret, distinct from the absent one returned above.
  return std::optional<common::SecretText>(std::in_place, bytes.view());
}

std::expected<void, std::string> FileCredentialStore::write(std::string_view target, std::string_view secret) {
  const std::filesystem::path file = file_of(target);
  const std::filesystem::path temp = file.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(system_error("open"));
  // A short write counts as failure. The sync comes before the rename so that the final name does
  // not point at contents still missing from the disk.
  const bool written =
      ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // After a failed write the rename is skipped and the old secret stays. The temporary file may
  // remain; the next write truncates it and enumerate passes over it.
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) return std::unexpected(system_error("write"));
  return {};
}

std::expected<void, std::string> FileCredentialStore::remove(std::string_view target) {
  // Removing an absent target succeeds.
  if (::unlink(file_of(target).c_str()) != 0 && errno != ENOENT) return std::unexpected(system_error("unlink"));
  return {};
}

std::expected<std::vector<std::optional<std::string>>, std::string> FileCredentialStore::enumerate(
    std::string_view prefix) {
  std::vector<std::optional<std::string>> targets;
  for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("c-") || name.ends_with(".tmp")) continue;
    auto target = text_of_hex(std::string_view(name).substr(2));
    if (target && target->starts_with(prefix)) targets.push_back(std::move(*target));
  }
  // Directory order is unspecified; sorting gives callers a repeatable one.
  std::sort(targets.begin(), targets.end());
  return targets;
}

}  // namespace corvala::test
