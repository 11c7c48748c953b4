// Path keys, text decoding and content types of the served files.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/assets/asset_table.h"
#include "app/assets/content_type.h"
#include "app/assets/lossy_utf8.h"

namespace corvala::app {
namespace {

// A key starts with one "/", and runs of separators, "." segments and a trailing separator
// disappear. A ".." segment is kept as it stands and not resolved, so "a/../b" does not become
// "/b".
TEST(AssetKey, TurnsPathsIntoRootedKeys) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"index.html", "/index.html"},
      {"", "/"},
      {"/", "/"},
      {"assets\\index-X.js", "/assets/index-X.js"},
      {"assets//index-X.js", "/assets/index-X.js"},
      {"\\assets/./index-X.js", "/assets/index-X.js"},
      {"a/../b", "/a/../b"},
      {"assets/", "/assets"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(key_of_path(path), key) << path;
}

TEST(LossyUtf8, ReplacesEachIllFormedSequenceOnce) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A cut-off but so far valid sequence counts as one: E2 82 gives one replacement. Bytes that
  // cannot form a start are replaced singly: A0 may not follow ED, so ED A0 80 gives three. The
  // literal before "A" is split because \x98A would be read as one hex escape.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain \xE4\xB8\xAD\xF0\x9F\x98\x80", "plain \xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"\xFF", fffd},
      {"a\xE2\x82", "a" + fffd},  // cut-off sequence: one replacement
      {"\xF0\x9F\x98"
       "A",
       fffd + "A"},                                     // the next character survives
      {"\xC0\xAF", fffd + fffd},                        // overlong form
      {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(to_utf8_lossy(bytes), text);
}

TEST(ContentType, PrefersSvgThenSignatureThenExtension) {
  struct Case {
    const char* path;
    std::string bytes;
    const char* type;
  };
  // The first two cases share a PNG signature, yet only ".js" gives way to it. Leading spaces and
  // letter case do not hide a doctype. An unknown extension and a missing one both end at
  // text/html, whereas ".bin" has a type of its own.
  const std::vector<Case> cases{
      {"a.svg", "\x89PNG\r\n\x1A\n", "image/svg+xml"},
      {"a.js", "\x89PNG\r\n\x1A\n", "image/png"},
      {"route", "  <!doctype HTML><p>", "text/html"},
      {"a.js", "export {}", "text/javascript"},
      {"a.mjs", "", "text/javascript"},
      {"a.css", "body{}", "text/css"},
      {"a.json", "{}", "application/json"},
      {"a.jsonld", "{}", "application/ld+json"},
      {"a.txt", "hello", "text/plain"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"a.bin", "x", "application/octet-stream"},
      {"a.unknown", "x", "text/html"},
      {"no-extension", "x", "text/html"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_of(c.path, c.bytes), c.type) << c.path;
}

}  // namespace
}  // namespace corvala::app
