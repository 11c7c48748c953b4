/*
 * Owns the descriptor of a newly created file: create opens it, write may be called repeatedly and
 * continues where the last call ended, and close flushes it to disk and reports errors.
 */
#include "update/new_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace corvala::update {
namespace {

std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::expected<NewFile, std::string> NewFile::create(const std::filesystem::path& path, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(failure("create"));
  return NewFile(fd);
}

// The source gives up its descriptor, or both destructors would close it.
NewFile::NewFile(NewFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> NewFile::write(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(failure("write"));
    }
    // A write may take only part: 4 of 10 bytes leaves 6 for the next round.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<void, std::string> NewFile::close() {
  int fd = fd_;
  // Cleared first, so the destructor cannot close the number again on any path.
  fd_ = -1;
  if (::fsync(fd) != 0) {
    ::close(fd);
    return std::unexpected(failure("flush"));
  }
  if (::close(fd) != 0) return std::unexpected(failure("close"));
  return {};
}

}  // namespace corvala::update
