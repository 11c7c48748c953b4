#pragma once
// Helpers of the update suite: temporary folders, minisign keys made by the real tool, ZIP packages.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace corvala::update::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<unsigned char> bytes_of(const std::string& text);
std::string base64(const std::vector<unsigned char>& bytes);
std::string base64(const std::string& text);
std::string read_text(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// A key pair made by `minisign -G -W` in its own folder.
class MinisignKey {
 public:
  MinisignKey();
  // Base64 of the public key file, as the application's settings hold it.
  std::string public_key_base64() const;
  std::string public_key_file() const;
  // The signature file of `message` made by `minisign -S` (prehashed) or `minisign -S -l` (legacy).
  std::string sign(const std::vector<unsigned char>& message, bool legacy = false,
                   const std::string& trusted_comment = "release 9.9.9") const;

 private:
  TempFolder folder_;
};

// A ZIP archive holding the given (name, content) entries in order.
std::vector<unsigned char> make_zip(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& entries);

// The bytes of the small test installer built with this suite.
std::vector<unsigned char> test_installer_bytes();

}  // namespace corvala::update::testing
