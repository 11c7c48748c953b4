#pragma once
// Helpers of the update suite: minisign keys made by the real tool, ZIP packages.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/bytes.h"
#include "support/temp_directory.h"
#include "support/zip_archive.h"

namespace corvala::update::testing {

using test::bytes_of;
using test::make_zip;

// Where the update service keeps its manifest.
inline const std::string manifest_path = "/downloads/selvane/updates/latest.json";

std::string base64(const std::vector<unsigned char>& bytes);
std::string base64(const std::string& text);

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
  test::TempDirectory folder_;
};

// A suite whose tests share two key pairs, made once for the suite: `key_` signs the packages the
// settings trust, `other_key_` is someone else's.
class MinisignKeysSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new MinisignKey;
    other_key_ = new MinisignKey;
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_key_;
    key_ = other_key_ = nullptr;
  }
  static inline MinisignKey* key_ = nullptr;
  static inline MinisignKey* other_key_ = nullptr;
};

// The bytes of the small test installer built with this suite.
std::vector<unsigned char> test_installer_bytes();

}  // namespace corvala::update::testing
