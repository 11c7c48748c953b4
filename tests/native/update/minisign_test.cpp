/*
 * Checks verify_minisign against keys and signatures made by the real tool. The signature file is
 * split into its four lines (untrusted comment, signature, trusted comment, global signature), one
 * part is changed, and the lines are joined and encoded again. The expected messages tell three
 * refusals apart: a foreign key identifier, a signature that does not match the package, and a
 * changed trusted comment. The key pairs are shared by the whole suite, so tests alter copies of
 * the text and never the keys.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include "update_fixtures.h"

namespace corvala::update {
namespace {

using testing::base64;
using testing::bytes_of;

// The lines of a minisign file, to take one apart and put it together changed.
std::vector<std::string> lines(const std::string& text) {
  // Only text ended by a line break counts as a line: "a\nb" gives just "a". The tool's files end
  // with a break, so nothing of them is lost.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Undoes lines() by giving each part, the last included, its line break back.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += part + "\n";
  return out;
}

// Decoded bytes are never more than the characters they came from, so the text's size is enough
// room until the real length is known. No characters are skipped, so pass one line without its
// line break.
std::vector<unsigned char> decoded(const std::string& text) {
  std::vector<unsigned char> out(text.size());
  std::size_t length = 0;
  sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(length);
  return out;
}

// Replaces the key identifier (bytes 2 to 9) of a base64 key or signature line.
std::string with_key_id(const std::string& line, const std::vector<unsigned char>& key_id) {
  auto bytes = decoded(line);
  std::copy(key_id.begin(), key_id.end(), bytes.begin() + 2);
  return base64(bytes);
}

// Bytes 0 and 1 name the algorithm and the next eight are the identifier; the end iterator at 10
// is exclusive.
std::vector<unsigned char> key_id_of(const std::string& line) {
  auto bytes = decoded(line);
  return {bytes.begin() + 2, bytes.begin() + 10};
}

class Minisign : public testing::MinisignKeysSuite {
 protected:
  std::vector<unsigned char> package_ = bytes_of(
      "\x7f"
      "ELF the installer's bytes");
};

TEST_F(Minisign, AcceptsPrehashedAndLegacySignaturesOfTheTool) {
  for (bool legacy : {false, true}) {
    auto signature = key_->sign(package_, legacy);
    // The second algorithm byte shows that the tool really made the requested form, so both
    // verification paths are exercised.
    EXPECT_EQ(decoded(lines(signature)[1]).at(1), legacy ? 'd' : 'D');
    auto verified = verify_minisign(key_->public_key_base64(), base64(signature), package_);
    EXPECT_TRUE(verified) << (legacy ? "legacy: " : "prehashed: ") << verified.error();
  }
}

TEST_F(Minisign, AcceptsFilesWithWindowsLineEnds) {
  auto signature = key_->sign(package_);
  std::string crlf;
  // The global signature covers the trusted comment without its line end, so the verifier has to
  // drop the \r as well as the \n.
  for (const auto& line : lines(signature)) crlf += line + "\r\n";
  EXPECT_TRUE(verify_minisign(key_->public_key_base64(), base64(crlf), package_));
}

TEST_F(Minisign, RefusesASignatureOfAnotherKey) {
  auto verified = verify_minisign(key_->public_key_base64(), base64(other_key_->sign(package_)), package_);
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error(), "signature made with another key");
}

TEST_F(Minisign, RefusesAGoodSignatureCarryingAnotherKeyIdentifier) {
  auto parts = lines(key_->sign(package_));
  // Neither signature covers the identifier, so both remain valid here and the identifier alone
  // must cause the refusal.
  parts[1] = with_key_id(parts[1], key_id_of(lines(other_key_->public_key_file())[1]));
  auto verified = verify_minisign(key_->public_key_base64(), base64(joined(parts)), package_);
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error(), "signature made with another key");
}

TEST_F(Minisign, RefusesAnotherKeyPosingWithOurKeyIdentifier) {
  auto our_id = key_id_of(lines(key_->public_key_file())[1]);
  for (bool legacy : {false, true}) {
    auto parts = lines(other_key_->sign(package_, legacy));
    // With our identifier in place the comparison of identifiers passes, and the refusal has to
    // come from the signature check itself.
    parts[1] = with_key_id(parts[1], our_id);
    auto verified = verify_minisign(key_->public_key_base64(), base64(joined(parts)), package_);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), "signature does not match");
  }
}

TEST_F(Minisign, RefusesAPackageChangedByOneByte) {
  for (bool legacy : {false, true}) {
    auto signature = key_->sign(package_, legacy);
    // First, middle and last byte, each flipped in a fresh copy, show that the whole package is
    // covered.
    for (std::size_t at : {std::size_t{0}, package_.size() / 2, package_.size() - 1}) {
      auto changed = package_;
      changed[at] ^= 0x01;
      auto verified = verify_minisign(key_->public_key_base64(), base64(signature), changed);
      ASSERT_FALSE(verified);
      EXPECT_EQ(verified.error(), "signature does not match");
    }
    auto longer = package_;
    // An added zero byte must count too, so the package's length matters and not only its original
    // bytes.
    longer.push_back(0);
    EXPECT_FALSE(verify_minisign(key_->public_key_base64(), base64(signature), longer));
  }
}

TEST_F(Minisign, RefusesATamperedTrustedComment) {
  auto parts = lines(key_->sign(package_, false, "release 9.9.9"));
  ASSERT_EQ(parts[2], "trusted comment: release 9.9.9");
  // The package signature is still good, so only the global signature can reveal this change.
  parts[2] = "trusted comment: release 9.9.8";
  auto verified = verify_minisign(key_->public_key_base64(), base64(joined(parts)), package_);
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error(), "trusted comment does not match");
}

TEST_F(Minisign, RefusesMalformedKeysAndSignatures) {
  auto key = key_->public_key_base64();
  auto signature = key_->sign(package_);
  auto parts = lines(signature);
  // Both helpers work on a copy of parts, so one case never carries over into the next. Index 1 is
  // the signature, 2 the trusted comment and 3 the global signature.
  auto without = [&](std::size_t index) {
    auto copy = parts;
    copy.erase(copy.begin() + static_cast<long>(index));
    return base64(joined(copy));
  };
  auto replaced = [&](std::size_t index, const std::string& line) {
    auto copy = parts;
    copy[index] = line;
    return base64(joined(copy));
  };
  struct Case {
    const char* what;
    std::string key, signature;
  };
  // Four Base64 characters hold three bytes, so AAAA overwrites the key's algorithm and the first
  // identifier byte. RX sets the first 12 bits: the first algorithm byte stays E, while the second
  // goes from D (0x44) to 0x74. Forty characters decode to 30 bytes, short of the 74 in a
  // signature line.
  const Case cases[] = {
      {"key not base64", "not base64!", base64(signature)},
      {"key without comment line", base64(lines(key_->public_key_file())[1] + "\n"), base64(signature)},
      {"key of another algorithm",
       base64("untrusted comment: x\nAAAA" + lines(key_->public_key_file())[1].substr(4) + "\n"), base64(signature)},
      {"signature not base64", key, "%%%"},
      {"signature text given without base64", key, signature},
      {"signature without trusted comment", key, without(2)},
      {"signature without global signature", key, without(3)},
      {"trusted comment without its prefix", key, replaced(2, "release 9.9.9")},
      {"signature line cut short", key, replaced(1, parts[1].substr(0, 40))},
      {"unknown algorithm", key, replaced(1, "RX" + parts[1].substr(2))},
      {"empty signature", key, ""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(verify_minisign(c.key, c.signature, package_)) << c.what;
  }
}

}  // namespace
}  // namespace corvala::update
