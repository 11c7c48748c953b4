// The policy of an HTML answer: the configured text extended by nonces and hash sources.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/assets/content_policy.h"

namespace corvala::app {
namespace {

// The single quotes are part of the source text, so a source lands in the policy exactly as it is
// written here.
const std::vector<HashSource> bundle_hash{{HashSourceKind::script, "'sha256-AAAA='"}};

TEST(ContentPolicy, AddsTheBundleHashAfterSelfAndLeavesTheRestAlone) {
  ComposedPolicy composed =
      compose_policy("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'", bundle_hash, "<p>");
  EXPECT_EQ(composed.policy, "default-src 'self'; script-src 'self' 'sha256-AAAA='; style-src 'self' 'unsafe-inline'");
  EXPECT_EQ(composed.page, "<p>");
}

TEST(ContentPolicy, GivesEachNonceMarkerItsOwnNonceInTextOrder) {
  std::string page = std::string("<script nonce=\"") + std::string(script_nonce_marker) +
                     "\"></script><script nonce=\"" + std::string(script_nonce_marker) + "\"></script><style nonce=\"" +
                     std::string(style_nonce_marker) + "\"></style>";
  ComposedPolicy composed = compose_policy("script-src 'self'; style-src 'unsafe-inline'", bundle_hash, page);

  std::smatch match;
  // regex_match has to cover the whole page, so a marker left in place or any other changed
  // character fails here. It is an ASSERT because the groups of `match` are read next.
  ASSERT_TRUE(std::regex_match(composed.page, match,
                               std::regex(R"re(<script nonce="(\d+)"></script><script nonce="(\d+)"></script>)re"
                                          R"re(<style nonce="(\d+)"></style>)re")));
  std::string first = match[1], second = match[2], style = match[3];
  EXPECT_NE(first, second);
  // Nonces follow the order of their tags and come before hashes. script-src already has 'self'
  // and gets no second one; style-src had only 'unsafe-inline', so 'self' is added ahead of its
  // nonce.
  EXPECT_EQ(composed.policy, "script-src 'self' 'nonce-" + first + "' 'nonce-" + second + "' 'sha256-AAAA='; " +
                                 "style-src 'unsafe-inline' 'self' 'nonce-" + style + "'");
}

TEST(ContentPolicy, ReadsThePolicyLeniently) {
  struct Case {
    const char* configured;
    std::vector<HashSource> sources;
    const char* expected;
  };
  // In the first case script-src keeps the place of its first mention, ahead of img-src, but takes
  // the list of its last, so 'none' is gone.
  const std::vector<Case> cases{
      // A directive named twice keeps the later list.
      {"script-src 'none'; img-src data:; script-src 'self'", {}, "script-src 'self'; img-src data:"},
      // Empty parts and extra spaces disappear.
      {" ;default-src  'self' ;; ", {}, "default-src 'self'"},
      // A policy without script-src gets one for the hash.
      {"default-src 'self'", bundle_hash, "default-src 'self'; script-src 'self' 'sha256-AAAA='"},
      // Style hashes go to style-src only.
      {"style-src 'self'", {{HashSourceKind::style, "'sha256-BBBB='"}}, "style-src 'self' 'sha256-BBBB='"},
  };
  for (const Case& c : cases) {
    // The page is empty, so no nonce can enter the policy and only the given sources extend it.
    EXPECT_EQ(compose_policy(c.configured, c.sources, "").policy, c.expected) << c.configured;
  }
}

}  // namespace
}  // namespace corvala::app
