#pragma once
// A file that must not exist yet, written from the start and closed with every error checked.

#include <sys/types.h>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace corvala::update {

class NewFile {
 public:
  // Creates the file exclusively, never following a symbolic link.
  static std::expected<NewFile, std::string> create(const std::filesystem::path& path, mode_t mode);

  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  ~NewFile();

  std::expected<void, std::string> write(std::span<const unsigned char> bytes);
  std::expected<void, std::string> close();

 private:
  explicit NewFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace corvala::update
