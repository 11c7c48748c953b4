/*
 * Checks which commands a web view may call, given its label and whether it runs on the
 * application's own origin. One test pins the shape and the counts of the compiled grants, and a
 * table of cases then sends single requests through command_access_allowed against those same
 * grants. Plugin commands need a grant that fits the label and the origin, whereas application
 * commands depend on the origin alone. The wildcard matching of labels and the refusal text are
 * tested on their own.
 */
#include "app/commands/command_grants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace corvala::app {
namespace {

// Asks the compiled grants about one request. The label is passed for both label fields, so these
// cases do not tell the two apart.
bool allowed(std::string_view command, std::string_view label = "main", bool local = true) {
  return command_access_allowed(compiled_grants(), {command, label, label, local});
}

TEST(CommandGrants, HoldsTheNineCoreDefaultSetsForTheMainWindowOnly) {
  const auto& grants = compiled_grants();
  std::map<std::string, int> per_plugin;
  for (const auto& [key, entries] : grants.allowed) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // "plugin:" has 7 characters. In "plugin:window|title" the bar is at index 13, so 13 - 7 = 6
    // characters are taken, which is "window".
    ++per_plugin[key.substr(7, key.find('|') - 7)];
    // Asserted because entries[0] is read next and would be out of range on an empty list.
    ASSERT_EQ(entries.size(), 1u) << key;
    EXPECT_EQ(entries[0].context, ExecutionContext::local);
    EXPECT_EQ(entries[0].window_labels, std::vector<std::string>{"main"});
    EXPECT_TRUE(entries[0].webview_labels.empty());
  }
  // Equals the sum of the counts per plugin below, so a changed grant has to be entered in both
  // places.
  EXPECT_EQ(grants.allowed.size(), 92u);
  EXPECT_EQ(per_plugin, (std::map<std::string, int>{{"app", 8},
                                                    {"event", 4},
                                                    {"image", 5},
                                                    {"menu", 22},
                                                    {"path", 8},
                                                    {"resources", 1},
                                                    {"tray", 12},
                                                    {"webview", 4},
                                                    {"window", 28}}));
  // Sorted by key, which the projection takes from each pair.
  EXPECT_TRUE(std::ranges::is_sorted(grants.allowed, {}, &std::pair<std::string, std::vector<GrantEntry>>::first));
  EXPECT_TRUE(grants.denied.empty());
  // With this check off, application commands pass without a grant, as the native_app_version
  // cases below expect.
  EXPECT_FALSE(grants.check_application_commands);
}

struct AccessCase {
  const char* command;
  const char* label;
  bool local;
  bool expected;
};

class CommandAccessTest : public testing::TestWithParam<AccessCase> {};

TEST_P(CommandAccessTest, Decides) {
  const auto& c = GetParam();
  EXPECT_EQ(allowed(c.command, c.label, c.local), c.expected);
}

// The label must match in full and in case, so "Main" and "main2" are refused. A granted command
// such as "plugin:window|title" is still refused when the request is not local. The unknown
// "no_such_command" is allowed because this check looks only at grants and origin, not at whether
// the command exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandAccessTest,
    testing::Values(
        AccessCase{"plugin:window|title", "main", true, true},
        AccessCase{"plugin:window|internal_toggle_maximize", "main", true, true},
        AccessCase{"plugin:path|resolve_directory", "main", true, true},
        AccessCase{"plugin:window|close", "main", true, false},
        AccessCase{"plugin:window|set_title", "main", true, false},
        AccessCase{"plugin:window|start_dragging", "main", true, false},
        AccessCase{"plugin:webview|print", "main", true, false}, AccessCase{"plugin:fs|read_file", "main", true, false},
        AccessCase{"plugin:dialog|open", "main", true, false}, AccessCase{"plugin:updater|check", "main", true, false},
        AccessCase{"plugin:corvala-session|anything", "main", true, false},
        AccessCase{"plugin:app|no_such_command", "main", true, false},
        AccessCase{"plugin:window|title", "Main", true, false}, AccessCase{"plugin:window|title", "main2", true, false},
        AccessCase{"plugin:window|title", "main", false, false},
        // Application commands need no grant from the application's own origin, any label.
        AccessCase{"native_app_version", "main", true, true}, AccessCase{"native_app_version", "other", true, true},
        AccessCase{"no_such_command", "main", true, true},
        // From any other origin they are refused before any handler runs.
        AccessCase{"native_app_version", "main", false, false}, AccessCase{"native_device", "main", false, false}));

// "?" stands for one character and "*" for any run, including an empty one. A pattern has to cover
// the whole label, so "pre*post" fails on "pre-mid-pos" for want of the last letter. In "*a*b" the
// second "*" can take "xxa", passing over a later "a" to reach the final "b".
TEST(LabelPattern, MatchesWildcards) {
  EXPECT_TRUE(label_pattern_matches("main", "main"));
  EXPECT_FALSE(label_pattern_matches("main", "mai"));
  EXPECT_FALSE(label_pattern_matches("main", "mainn"));
  EXPECT_FALSE(label_pattern_matches("ma?n", "moan"));
  EXPECT_TRUE(label_pattern_matches("ma?n", "main"));
  EXPECT_TRUE(label_pattern_matches("*", ""));
  EXPECT_TRUE(label_pattern_matches("pre*post", "pre-mid-post"));
  EXPECT_FALSE(label_pattern_matches("pre*post", "pre-mid-pos"));
  EXPECT_TRUE(label_pattern_matches("*a*b", "xxaxxab"));
}

TEST(CommandGrants, RefusalTextNamesTheCommand) {
  EXPECT_EQ(command_not_allowed_text("plugin:fs|read_file"), "Command plugin:fs|read_file not allowed by ACL");
}

}  // namespace
}  // namespace corvala::app
