/*
 * Checks which windows ensure_trusted_window lets through, judged by the window's address and
 * label. A table of cases covers the decisions, and two further tests cover the repeated reading
 * of the address and the length of the refusal texts.
 */
#include "app/commands/window_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvala::app {
namespace {

// The address is copied into the reader, so the handle does not depend on the arguments of this
// call.
WindowHandle window_at(std::string label, std::optional<std::string> address) {
  return {std::move(label), [address] { return address; }};
}

struct GuardCase {
  const char* label;
  std::optional<std::string> address;
  std::optional<std::string_view> refusal;  // nothing: trusted
};

class WindowGuardTest : public testing::TestWithParam<GuardCase> {};

TEST_P(WindowGuardTest, DecidesByAddressThenLabelAndOrigin) {
  const auto& c = GetParam();
  auto outcome = ensure_trusted_window(window_at(c.label, c.address));
  if (!c.refusal) {
    // GoogleTest evaluates the streamed message only when the check fails, so error() is not
    // called on an outcome that has a value.
    EXPECT_TRUE(outcome.has_value()) << outcome.error();
  } else {
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), *c.refusal);
  }
}

constexpr std::string_view invalid = window_origin_invalid_text;
constexpr std::string_view refused = window_not_trusted_text;

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowGuardTest,
    testing::Values(
        // The application's own scheme passes, whatever host, port or path the address carries.
        GuardCase{"main", "corvala://localhost/", std::nullopt},
        GuardCase{"main", "corvala://localhost/account/security?tab=1#x", std::nullopt},
        GuardCase{"main", "corvala://evil.example:8080/index.html", std::nullopt},
        GuardCase{"main", "CORVALA://LOCALHOST/", std::nullopt}, GuardCase{"main", "corvala:index.html", std::nullopt},
        // Any other scheme is refused, loopback included: this host serves no http origin.
        GuardCase{"main", "http://localhost/", refused}, GuardCase{"main", "http://127.0.0.1:5173/", refused},
        GuardCase{"main", "https://localhost/", refused}, GuardCase{"main", "https://api.selvane.kavrin.com/", refused},
        GuardCase{"main", "file:///usr/share/index.html", refused},
        GuardCase{"main", "data:text/html,<p>hi</p>", refused}, GuardCase{"main", "about:blank", refused},
        GuardCase{"main", "blob:corvala://localhost/1d5b", refused},
        GuardCase{"main", "corvalax://localhost/", refused}, GuardCase{"main", "corval://localhost/", refused},
        // A label other than "main" in any way is refused, even at the application's page.
        GuardCase{"Main", "corvala://localhost/", refused}, GuardCase{"main ", "corvala://localhost/", refused},
        GuardCase{"mainx", "corvala://localhost/", refused}, GuardCase{"", "corvala://localhost/", refused},
        GuardCase{"secondary", "about:blank", refused},
        // An address that cannot be read or is not a URL: the label is not looked at.
        GuardCase{"main", std::nullopt, invalid}, GuardCase{"other", std::nullopt, invalid},
        GuardCase{"main", "", invalid}, GuardCase{"main", "localhost/index.html", invalid},
        GuardCase{"main", "://localhost/", invalid}, GuardCase{"other", "1corvala://localhost/", invalid},
        GuardCase{"main", "http://", invalid}, GuardCase{"main", "https://:443/", invalid}));

TEST(WindowGuard, ReadsTheAddressAnewOnEveryCall) {
  std::string address = "corvala://localhost/";
  // Captured by reference, so the same handle reports each later change of the variable.
  WindowHandle window{"main", [&address] { return std::optional(address); }};
  EXPECT_TRUE(ensure_trusted_window(window).has_value());
  address = "https://example.com/";
  EXPECT_EQ(ensure_trusted_window(window).error(), window_not_trusted_text);
  // An earlier refusal must leave no trace: the same window passes again once its address is the
  // application's.
  address = "corvala://localhost/home";
  EXPECT_TRUE(ensure_trusted_window(window).has_value());
}

TEST(WindowGuard, TextsHaveTheirExactBytes) {
  // The sizes are UTF-8 bytes at three per Chinese character: six characters make 18 and eight
  // make 24.
  EXPECT_EQ(window_origin_invalid_text.size(), 18u);
  EXPECT_EQ(window_not_trusted_text.size(), 24u);
}

}  // namespace
}  // namespace corvala::app
