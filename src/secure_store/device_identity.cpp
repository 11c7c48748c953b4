#include "secure_store/device_identity.h"

#include "common/try.h"
#include "common/utf8.h"
#include "common/uuid.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace corvala::secure_store {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; false when the close reported a failure.
  bool close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

enum class FileState { missing, present, unreadable };

struct FileCopy {
  FileState state = FileState::missing;
  std::string text;
};

FileCopy read_identifier_file(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return {errno == ENOENT ? FileState::missing : FileState::unreadable, {}};
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return {FileState::unreadable, {}};
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  if (!common::is_valid_utf8(content)) content.clear();
  return {FileState::present, std::move(content)};
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Creates the file new (failing when the name exists by now), writes the bytes and flushes them to disk.
std::expected<void, std::string> create_new_file(const std::filesystem::path& path, std::string_view bytes,
                                                 const char* create_failed, const char* write_failed) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file.valid()) return std::unexpected(create_failed);
  const bool written = write_all(file.get(), bytes) && ::fsync(file.get()) == 0;
  if (!file.close() || !written) return std::unexpected(write_failed);
  return {};
}

// Reads the slot back and compares it with the identifier just chosen or written.
std::expected<void, std::string> verify_slot(CredentialSlot& slot, const std::string& identifier) {
  auto read_back = CORVALA_TRY(slot.read());
  if (!read_back || *read_back != identifier) return std::unexpected("系统未能完整保存设备标识");
  return {};
}

}  // namespace

std::optional<std::string> check_device_identifier(std::string_view text) {
  if (!common::is_valid_utf8(text)) return std::nullopt;
  const std::string_view trimmed = common::trim_unicode_white_space(text);
  if (!common::is_canonical_identifier(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

std::expected<std::string, std::string> prepare_device_identity(const std::filesystem::path& install_dir,
                                                                const SharedSlot& device_slot) {
  // 1. The protected copy.
  auto slot_text = CORVALA_TRY(device_slot->read());

  // 2. The install data directory.
  std::error_code error;
  std::filesystem::create_directories(install_dir, error);
  if (error || !std::filesystem::is_directory(install_dir, error)) return std::unexpected("无法建立安装版资料目录");

  // 3. The file copy.
  const auto file_path = install_dir / device_id_file_name;
  const FileCopy file = read_identifier_file(file_path);
  if (file.state == FileState::unreadable) return std::unexpected("无法读取设备标识");

  // 4. and 5. Choose: a valid slot copy, else a valid file copy, else a new identifier.
  const auto slot_copy = slot_text ? check_device_identifier(slot_text->view()) : std::nullopt;
  const auto file_copy = file.state == FileState::present ? check_device_identifier(file.text) : std::nullopt;
  const std::string chosen = slot_copy ? *slot_copy : file_copy ? *file_copy : common::new_identifier();

  // 6. The file is written only when it was missing; an existing file is never touched.
  if (file.state == FileState::missing) {
    auto created = create_new_file(file_path, chosen, "无法保存设备标识，请重新打开软件", "无法保存设备标识");
    if (!created) return std::unexpected(created.error());
  }

  // 7. The slot is written unless it holds exactly the chosen identifier; a copy with white space around it is
  // rewritten bare so that the read-back below can match.
  if (!slot_text || *slot_text != chosen) {
    if (auto written = device_slot->write(chosen); !written) return std::unexpected(written.error());
  }

  // 8. Prove the slot copy.
  CORVALA_TRY(verify_slot(*device_slot, chosen));
  return chosen;
}

std::expected<void, std::string> restore_device_record(const std::filesystem::path& install_dir,
                                                       const SharedSlot& device_slot, std::string_view device_id) {
  if (!device_slot) return std::unexpected("本机缺少系统身份存储");
  if (!common::is_canonical_identifier(device_id)) return std::unexpected("系统未能完整保存设备标识");
  const std::string identifier(device_id);
  CORVALA_TRY(device_slot->write(identifier));
  CORVALA_TRY(verify_slot(*device_slot, identifier));

  // The file is replaced through a flushed temporary copy; the earlier file is kept aside as a backup until the
  // local clean-up removes these leftovers.
  std::error_code error;
  std::filesystem::create_directories(install_dir, error);
  if (error) return std::unexpected("无法建立安装版资料目录");
  const std::string tag = common::new_identifier();
  const auto file_path = install_dir / device_id_file_name;
  const auto temporary = install_dir / ("device-id.recovery-" + tag + ".tmp");
  const auto backup = install_dir / ("device-id.before-recovery-" + tag);
  CORVALA_TRY(create_new_file(temporary, identifier, "无法保存设备标识", "无法保存设备标识"));
  if (::link(file_path.c_str(), backup.c_str()) != 0 && errno != ENOENT) return std::unexpected("无法保存设备标识");
  if (::rename(temporary.c_str(), file_path.c_str()) != 0) return std::unexpected("无法保存设备标识");
  return {};
}

}  // namespace corvala::secure_store
