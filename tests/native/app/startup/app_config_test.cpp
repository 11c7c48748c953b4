// The compiled-in configuration and the start-up of the plug-ins that read it.

#include <gtest/gtest.h>

#include "app/assets/asset_fixture.h"
#include "app/startup/app_config.h"
#include "app/startup/app_context.h"
#include "app/startup/app_plugins.h"

namespace corvala::app {
namespace {

// Pins the compiled-in values, so a deliberate change of version, identifier or window size has to
// be made here too.
TEST(AppConfig, HoldsTheApplicationsIdentityAndWindow) {
  AppConfig config = make_app_config();
  EXPECT_EQ(config.product_name, "Selvane");
  EXPECT_EQ(config.version, "1.2.4");
  EXPECT_EQ(config.identifier, "com.kavrin.corvala.stagetest");
  const WindowOptions& window = config.main_window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Selvane");
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((std::pair{window.width, window.height}), (std::pair{1180, 800}));
  EXPECT_EQ((std::pair{window.min_width, window.min_height}), (std::pair{360, 600}));
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.incognito);

  const auto& updater = config.plugin_settings.at("updater");
  // The 14 characters run from the opening brace to the bracket after "endpoints", so this checks
  // both that the key comes first and that its value is an array.
  EXPECT_EQ(updater.dump().substr(0, 14), R"({"endpoints":[)");
  EXPECT_TRUE(updater.at("endpoints").at(0).get<std::string>().ends_with("/downloads/selvane/updates/latest.json"));
  EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152u);
  EXPECT_EQ(updater.at("windows").at("installMode"), "passive");
}

TEST(AppContext, ReportsTheParsedVersion) {
  testing::AssetFixture fixture = testing::AssetFixture::standard();
  AssetTable table = fixture.table();
  auto context = generated_context(table);
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->package.name, "Selvane");
  EXPECT_EQ(context->package.version, "1.2.4");
  // The context points at the caller's table and holds no copy, so the table must outlive it.
  EXPECT_EQ(context->assets, &table);
}

TEST(AppPlugins, RegistersTheFourRolesInOrderAndStartsWithTheConfiguration) {
  std::vector<AppPlugin> plugins = registered_plugins();
  ASSERT_EQ(plugins.size(), 4u);
  EXPECT_EQ(plugins[0].name, "corvala-session");
  EXPECT_EQ(plugins[1].name, "fs");
  EXPECT_EQ(plugins[2].name, "dialog");
  EXPECT_EQ(plugins[3].name, "updater");
  // The temporary configuration lives until the end of this full expression, long enough for the
  // call.
  EXPECT_TRUE(initialise_plugins(plugins, make_app_config().plugin_settings).has_value());
}

TEST(AppPlugins, RefusesUpdaterSettingsWithoutASecureEndpoint) {
  // A copy of the valid settings, so each refusal below comes from the one change made to it.
  nlohmann::ordered_json settings = make_app_config().plugin_settings;
  // Braces around one string make a JSON array of one element, the shape the real setting has.
  settings["updater"]["endpoints"] = {"http://updates.example/latest.json"};
  auto started = initialise_plugins(registered_plugins(), settings);
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error(),
            "plug-in updater refused its settings: the updater endpoint \"http://updates.example/latest.json\" "
            "does not use https");

  // A missing section is refused as well; the updater does not start with defaults.
  settings.erase("updater");
  EXPECT_FALSE(initialise_plugins(registered_plugins(), settings).has_value());
}

}  // namespace
}  // namespace corvala::app
