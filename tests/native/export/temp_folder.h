/*
 * Gives a test real files to work on: a folder of its own that lasts as long as its TempFolder,
 * and helpers that write, read and list by path.
 */
#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/uuid.h"

namespace corvala::exports::testing {

class TempFolder {
 public:
  TempFolder() : path_(std::filesystem::temp_directory_path() / ("corvala-export-test-" + common::new_identifier())) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // Takes the failure of remove_all, which would otherwise throw out of the destructor and end
    // the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Two copies would share one path, and the first destroyed would delete the other's folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, std::string_view content) {
  // The unnamed stream closes as this statement ends, so a read_file that follows finds the
  // content on disk.
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  // Subfolders are listed by name but not entered.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace corvala::exports::testing
