// How a request of the web view to the application origin is answered from the embedded table.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/assets/asset_fixture.h"
#include "app/assets/asset_serving.h"
#include "app/startup/app_config.h"

namespace corvala::app {
namespace {

using testing::AssetFixture;

// The policy comes from the real application configuration, so changing the text there means
// changing shell_policy below as well.
const std::string configured_policy = make_app_config().security.content_security_policy;

// The configured policy with the hash that the fixture passes as its global script source added to
// script-src. The hash applies to all pages, so the guide and docs pages are expected to carry
// this same text.
const std::string shell_policy =
    "default-src 'self'; script-src 'self' 'sha256-CihokcEcBW4atb/CW/XWsvWwbTjqwQlE9nj9ii5ww5M='; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src ipc: http://ipc.localhost; "
    "object-src 'none'; frame-src 'none'; base-uri 'none'";

// Returns the value of the first header with exactly this name, compared case-sensitively. An
// absent header gives nullopt, which stays distinct from a header with an empty value.
std::optional<std::string> header(const AssetAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

struct Case {
  const char* url;
  // A std::string, because the PNG sample holds NUL bytes from its ninth byte on and a C string
  // would end there.
  std::string body;
  const char* content_type;
};

class AssetResolution : public ::testing::TestWithParam<Case> {};

TEST_P(AssetResolution, AnswersWithTheFileItsTypeAndThePolicyOnlyForPages) {
  // The fixture needs a variable of its own: it owns the strings the table is built from and must
  // outlive the table.
  AssetFixture fixture = AssetFixture::standard();
  AssetTable table = fixture.table();
  const Case& c = GetParam();

  AssetAnswer answer = answer_asset_request(table, configured_policy, c.url);

  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, c.body);
  // The optional is compared with plain text, so a missing header fails the check just as a wrong
  // value does.
  EXPECT_EQ(header(answer, "Content-Type"), c.content_type);
  EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "corvala://localhost");
  // The string_view makes this a comparison of characters; == on two char pointers would compare
  // addresses.
  if (std::string_view(c.content_type) == "text/html") {
    EXPECT_EQ(header(answer, "Content-Security-Policy"), shell_policy);
  } else {
    EXPECT_EQ(header(answer, "Content-Security-Policy"), std::nullopt);
  }
}

// Query and fragment are cut off before the lookup, so "/index.html?q=1#f" finds "/index.html". A
// path that matches no file gets the shell with status 200, since it may be a route of the
// interface; "/assets/" is such a path, because a directory has no record of its own. In the
// percent case "%2D" is "-", which gives "selvane-c.png". The last case shows that "localhostx"
// does not pass for "localhost" merely because it begins the same way.
INSTANTIATE_TEST_SUITE_P(
    Paths, AssetResolution,
    ::testing::Values(Case{"corvala://localhost", testing::fixture_shell, "text/html"},
                      Case{"corvala://localhost/", testing::fixture_shell, "text/html"},
                      Case{"corvala://localhost/index.html?q=1#f", testing::fixture_shell, "text/html"},
                      Case{"corvala://localhost/prompt-r1/workflows/x", testing::fixture_shell, "text/html"},
                      Case{"corvala://localhost/assets/", testing::fixture_shell, "text/html"},
                      Case{"corvala://localhost/assets/index-TEST1234.js", testing::fixture_bundle, "text/javascript"},
                      Case{"corvala://localhost/assets/index-TEST1234.css", testing::fixture_stylesheet, "text/css"},
                      Case{"corvala://localhost/brand/selvane-c.png", testing::fixture_png, "image/png"},
                      Case{"corvala://localhost/brand/selvane-c-mono.svg", testing::fixture_svg, "image/svg+xml"},
                      // Percent-decoding comes before the lookup.
                      Case{"corvala://localhost/brand/selvane%2Dc.png", testing::fixture_png, "image/png"},
                      // "\" separates segments like "/"; doubled separators collapse.
                      Case{"corvala://localhost/assets\\index-TEST1234.css", testing::fixture_stylesheet, "text/css"},
                      Case{"corvala://localhost/assets//index-TEST1234.css", testing::fixture_stylesheet, "text/css"},
                      // Keys are case-sensitive: the bundle under another case is a route of the interface.
                      Case{"corvala://localhost/ASSETS/index-TEST1234.js", testing::fixture_shell, "text/html"},
                      // Escapes that are not UTF-8 fail nothing.
                      Case{"corvala://localhost/brand/%FF%FE", testing::fixture_shell, "text/html"},
                      // The path + ".html" and the path + "/index.html" come before the shell.
                      Case{"corvala://localhost/guide", "<!DOCTYPE html><p>guide</p>", "text/html"},
                      Case{"corvala://localhost/docs/", "<!DOCTYPE html><p>docs</p>", "text/html"},
                      // Another origin's address stands for the empty path.
                      Case{"https://example.org/assets/index-TEST1234.js", testing::fixture_shell, "text/html"},
                      Case{"corvala://localhostx/assets/index-TEST1234.js", testing::fixture_shell, "text/html"}));

TEST(AssetAnswer, SendsHeadersInOrder) {
  AssetFixture fixture = AssetFixture::standard();
  AssetTable table = fixture.table();

  AssetAnswer page = answer_asset_request(table, configured_policy, "corvala://localhost/index.html");
  // The size is asserted first because indexing past the end of the vector would be undefined. It
  // also proves that a page has no further headers.
  ASSERT_EQ(page.headers.size(), 3u);
  EXPECT_EQ(page.headers[0].first, "Access-Control-Allow-Origin");
  EXPECT_EQ(page.headers[1].first, "Content-Type");
  EXPECT_EQ(page.headers[2].first, "Content-Security-Policy");

  AssetAnswer script = answer_asset_request(table, configured_policy, "corvala://localhost/assets/index-TEST1234.js");
  ASSERT_EQ(script.headers.size(), 2u);
  EXPECT_EQ(script.headers[0].first, "Access-Control-Allow-Origin");
  EXPECT_EQ(script.headers[1].first, "Content-Type");
}

TEST(AssetAnswer, TreatsACorruptStreamAsAbsent) {
  AssetFixture fixture = AssetFixture::standard();
  std::string cut = testing::brotli("body{color:red}");
  // Half a stream ends before the decoder has seen its end, so whatever was decoded up to that
  // point must not be served.
  cut.resize(cut.size() / 2);
  fixture.add_stored("/assets/cut.css", cut);
  fixture.add_stored("/assets/garbage.css", "not a brotli stream");
  // The stream itself is complete here, and the bytes left over after its end are what makes the
  // record corrupt.
  fixture.add_stored("/assets/trailing.css", testing::brotli("a{}") + "extra");
  AssetTable table = fixture.table();

  for (const char* path : {"/assets/cut.css", "/assets/garbage.css", "/assets/trailing.css"}) {
    std::optional<std::string> bytes = lookup_asset(table, path);
    // The lookup must report nullopt and not an empty string, because an empty string would be a
    // valid answer for an empty file.
    EXPECT_EQ(bytes, std::nullopt) << path;
    AssetAnswer answer = answer_asset_request(table, configured_policy, std::string("corvala://localhost") + path);
    EXPECT_EQ(answer.status, 200) << path;
    // The request then continues as for an unknown path and ends at the shell, even though the
    // path ends in ".css".
    EXPECT_EQ(answer.body, testing::fixture_shell) << path;
  }
}

TEST(AssetAnswer, AnswersFiveHundredWhenTheShellItselfIsCorrupt) {
  // Starts from an empty fixture because add_stored only appends: on top of the standard set there
  // would be two records for "/index.html", one of them intact.
  AssetFixture fixture;
  fixture.add_stored("/index.html", "corrupt");
  fixture.add("/assets/index-TEST1234.js", testing::fixture_bundle);
  AssetTable table = fixture.table();

  // No file matches "prompt-r1/x", so the request falls back to the shell, and with the shell
  // unreadable there is nothing left to serve.
  AssetAnswer answer = answer_asset_request(table, configured_policy, "corvala://localhost/prompt-r1/x?y");

  EXPECT_EQ(answer.status, 500);
  // The message names the requested path without its leading "/" and without the query "?y".
  EXPECT_EQ(answer.body, "asset not found: prompt-r1/x");
  ASSERT_EQ(answer.headers.size(), 2u);
  // The order differs from a 200 answer: here the content type comes first and the allowed origin
  // second. No policy header is sent.
  EXPECT_EQ(answer.headers[0], (std::pair<std::string, std::string>{"Content-Type", "text/plain"}));
  EXPECT_EQ(answer.headers[1],
            (std::pair<std::string, std::string>{"Access-Control-Allow-Origin", "corvala://localhost"}));

  // The other files are still served.
  EXPECT_EQ(answer_asset_request(table, configured_policy, "corvala://localhost/assets/index-TEST1234.js").status, 200);
}

TEST(AssetAnswer, ReplacesBytesThatAreNotUtf8InPagesOnly) {
  AssetFixture fixture;
  fixture.add("/index.html", "<!DOCTYPE html>\xFF");
  fixture.add("/raw.bin", "\xFF\xFE");
  AssetTable table = fixture.table();

  // The single byte FF becomes EF BF BD, the UTF-8 form of U+FFFD, so the page grows by two bytes.
  EXPECT_EQ(answer_asset_request(table, "", "corvala://localhost/").body, "<!DOCTYPE html>\xEF\xBF\xBD");
  AssetAnswer raw = answer_asset_request(table, "", "corvala://localhost/raw.bin");
  // The same kind of bytes outside a page must arrive untouched, or binary files would be damaged.
  EXPECT_EQ(raw.body, "\xFF\xFE");
  EXPECT_EQ(header(raw, "Content-Type"), "application/octet-stream");
  // Without a configured policy no page carries one.
  EXPECT_EQ(header(answer_asset_request(table, "", "corvala://localhost/"), "Content-Security-Policy"), std::nullopt);
}

}  // namespace
}  // namespace corvala::app
