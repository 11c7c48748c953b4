/*
 * Checks the SHA-256 hex digest, the conversion of clock times to whole Unix seconds, and UTF-8
 * validation.
 */
#include "common/clock.h"
#include "common/secure_zero.h"
#include "common/sha256.h"
#include "common/utf8.h"

#include <gtest/gtest.h>

namespace corvala::common {
namespace {

TEST(Sha256Hex, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(std::string("a\0b", 3)), sha256_hex(std::string("a\0b", 3)));
  // The length 3 keeps the NUL and the b in the input; a digest that stopped at the NUL would
  // equal that of a.
  EXPECT_NE(sha256_hex(std::string("a\0b", 3)), sha256_hex("a"));
}

TEST(UnixNow, WholeSecondsAndZeroBefore1970) {
  using namespace std::chrono;
  // The 999 milliseconds are cut off, not rounded up.
  EXPECT_EQ(unix_seconds(system_clock::time_point{} + milliseconds(1'700'000'000'999)), 1'700'000'000u);
  EXPECT_EQ(unix_seconds(system_clock::time_point{} - seconds(1)), 0u);
  EXPECT_EQ(unix_seconds(system_clock::time_point{} - milliseconds(1)), 0u);
  const auto now = unix_now();
  // Only a lower bound, so this fails on a machine whose clock is set earlier.
  EXPECT_GT(now, 1'700'000'000u);
}

TEST(Utf8, WellFormedOnly) {
  // F4 8F BF BF is U+10FFFF, the last code point, and the refused F4 90 80 80 would be the next
  // one.
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"ascii", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE4\xB8", false},          // cut off
      {"\x80", false},
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace corvala::common
