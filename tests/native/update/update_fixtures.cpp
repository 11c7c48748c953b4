/*
 * Supplies the update tests with real minisign keys and signatures by running the command line
 * tool in a temporary folder, and with Base64 text through libsodium. A failing command throws, so
 * a test never goes on with a missing or stale file.
 */
#include "update_fixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>
#include <sodium.h>

namespace corvala::update::testing {
namespace {

void run(const std::string& command) {
  // Input comes from /dev/null, so a tool that asks a question gets end of file instead of
  // blocking the run.
  if (std::system((command + " </dev/null >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("command failed: " + command);
  }
}

std::vector<unsigned char> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string base64(const std::vector<unsigned char>& bytes) {
  // The length includes the NUL: three bytes need 4 + 1 characters, and the resize below leaves 4.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the encoder's terminating NUL
  return out;
}

std::string base64(const std::string& text) { return base64(bytes_of(text)); }

MinisignKey::MinisignKey() {
  // -W makes a key without a password, so neither this call nor a later signing has to prompt.
  run("minisign -G -W -p " + (folder_.path() / "key.pub").string() + " -s " + (folder_.path() / "key.sec").string());
}

std::string MinisignKey::public_key_file() const { return test::read_file(folder_.path() / "key.pub").value(); }

std::string MinisignKey::public_key_base64() const { return base64(public_key_file()); }

std::string MinisignKey::sign(const std::vector<unsigned char>& message, bool legacy,
                              const std::string& trusted_comment) const {
  auto file = folder_.path() / "message";
  auto signature = folder_.path() / "message.minisig";
  // Every call uses the same two file names, so the earlier signature goes first and cannot be
  // taken for the new one.
  std::filesystem::remove(signature);
  test::write_file(file, std::string(message.begin(), message.end()));
  run(std::string("minisign -S") + (legacy ? " -l" : "") + " -s " + (folder_.path() / "key.sec").string() + " -m " +
      file.string() + " -x " + signature.string() + " -t '" + trusted_comment + "'");
  return test::read_file(signature).value();
}

std::vector<unsigned char> test_installer_bytes() { return read_bytes(CORVALA_TEST_INSTALLER); }

}  // namespace corvala::update::testing
