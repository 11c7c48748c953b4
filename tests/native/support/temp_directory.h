#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it at the end of the test.
//
//   TempDirectory dir;
//   write_file(dir.path() / "device-id", "...");

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvala::test {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the bytes as the whole file, creating or truncating it; fails the calling test when it cannot.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// The file's whole content, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// The names of the entries directly inside the folder.
std::set<std::string> names_in(const std::filesystem::path& folder);

}  // namespace corvala::test
