#include "export/atomic_save.h"

#include "common/uuid.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvala::exports {

namespace {

bool write_all(const AtomicSaveFileOps& ops, int fd, std::span<const std::uint8_t> content) {
  while (!content.empty()) {
    const ssize_t written = ops.write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content = content.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// The permission bits the new file gets: the replaced file's, else the default of its kind.
std::optional<mode_t> kept_mode(const std::filesystem::path& destination, SavedFileAccess access) {
  struct stat replaced {};
  const bool replacing = ::stat(destination.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  const mode_t owner_only = S_IRUSR | S_IWUSR;
  if (!replacing) return access == SavedFileAccess::owner_only ? std::optional<mode_t>(owner_only) : std::nullopt;
  const mode_t bits = replaced.st_mode & 0777;
  return access == SavedFileAccess::owner_only ? bits & owner_only : bits;
}

int sync_folder(const char* folder) {
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int synced = ::fsync(fd);
  return ::close(fd) == 0 ? synced : -1;
}

}  // namespace

const AtomicSaveFileOps& system_file_ops() {
  static const AtomicSaveFileOps ops{
      .create_new = [](const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); },
      .write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      .flush = [](int fd) { return ::fsync(fd); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
      .sync_folder = sync_folder,
  };
  return ops;
}

std::expected<void, std::string> save_file_atomically(const std::filesystem::path& destination,
                                                      std::span<const std::uint8_t> content, SavedFileAccess access,
                                                      const AtomicSaveFileOps& ops) {
  const auto folder = destination.parent_path();
  if (folder.empty() || !destination.has_filename()) return std::unexpected(save_location_invalid_text);

  const auto temporary = folder / (".corvala-export-" + common::new_identifier() + ".tmp");
  const std::optional<mode_t> mode = kept_mode(destination, access);
  const int fd = ops.create_new(temporary.c_str());
  if (fd < 0) return std::unexpected(save_folder_unwritable_text);

  // The bits are set before any byte is written, so private content is never open to others.
  bool saved = (!mode || ::fchmod(fd, *mode) == 0) && write_all(ops, fd, content) && ops.flush(fd) == 0;
  // A failed close can still mean lost data on some file systems: it fails the save too.
  saved = ::close(fd) == 0 && saved;
  saved = saved && ops.rename(temporary.c_str(), destination.c_str()) == 0;
  if (!saved) {
    ::unlink(temporary.c_str());
    return std::unexpected(save_failed_text);
  }
  // The new content is in place once the rename succeeded, so the save is done whatever follows. The
  // folder flush only narrows the window in which a crash could bring back the old entry; its failure
  // changes nothing the user could act on, and saying the old file was kept would be untrue.
  static_cast<void>(ops.sync_folder(folder.c_str()));
  return {};
}

}  // namespace corvala::exports
