/*
 * Runs the update check against a local TLS server that plays back scripted replies, and compares
 * the answer for each manifest. A check ends in one of three ways: a newer version, no newer
 * version, or a failure text for the user. The running version is 1.2.4 throughout, so the
 * manifest versions are chosen around it. One test calls the manifest parser directly to fix which
 * entry wins when several are present.
 */
#include "update/update_check.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "support/tls_test_server.h"
#include "update/update_manifest.h"
#include "update/update_texts.h"
#include "update_fixtures.h"

namespace corvala::update {
namespace {

using nlohmann::json;
using test::ScriptedReply;
using test::TlsTestServer;

using testing::manifest_path;
const std::string package_url = std::string("https://") + build::update_host + "/packages/setup";

json entry() { return {{"url", package_url}, {"signature", "c2lnbmF0dXJl"}}; }

// A complete manifest with a single entry for this platform. Tests change one field of it, so a
// different answer can be put down to that field.
json manifest(const std::string& version) {
  return {
      {"version", version}, {"pub_date", "2026-01-02T03:04:05Z"}, {"platforms", {{"linux-x86_64-installer", entry()}}}};
}

ScriptedReply no_content() {
  ScriptedReply reply;
  reply.status = 204;
  return reply;
}

ScriptedReply dropped() {
  ScriptedReply reply;
  reply.drop_before_head = true;
  return reply;
}

// Each test gets a new fixture and with it a new server, so request counts start at zero.
class UpdateCheck : public ::testing::Test {
 protected:
  // The address carries the built-in host name, while the transport taken from the test server
  // brings its requests to server_.
  UpdaterSettings settings() const {
    return {std::string("https://") + build::update_host + manifest_path, "", server_.transport(build::update_host)};
  }
  // Queues exactly one reply for the one request a check makes.
  std::expected<UpdateInfo, std::string> check(ScriptedReply reply) {
    server_.enqueue(std::move(reply));
    return native_check_update(settings(), "1.2.4");
  }
  std::expected<UpdateInfo, std::string> check(const json& body) {
    return check(ScriptedReply::json(200, body.dump()));
  }

  TlsTestServer server_;
};

TEST_F(UpdateCheck, AnswersTheManifestTable) {
  // A newer version offered only for another system and another architecture: there is a release,
  // but none to install here.
  auto without_platform_entry = manifest("9.9.9");
  without_platform_entry["platforms"] = {{"windows-x86_64-nsis", entry()}, {"linux-aarch64", entry()}};
  auto equal_without_platform_entry = without_platform_entry;
  // A missing entry must fail even when the version alone would have meant that nothing is newer.
  equal_without_platform_entry["version"] = "1.2.4";
  auto plain_key = manifest("1.3.0");
  plain_key["platforms"] = {{"linux-x86_64", entry()}};
  // The form without a platforms object: url and signature stand next to the version.
  json top_level = {{"version", "2.0.0"}, {"url", package_url}, {"signature", "c2ln"}};
  json without_url = {{"version", "2.0.0"}, {"signature", "c2ln"}};
  json empty_signature = {{"version", "2.0.0"}, {"url", package_url}, {"signature", ""}};
  auto plain_http = manifest("2.0.0");
  plain_http["platforms"]["linux-x86_64-installer"]["url"] = std::string("http://") + build::update_host + "/setup";
  auto bad_version = manifest("2.0");
  auto oversized = manifest("2.0.0");
  // The notes alone are 1,048,576 bytes, so with the other fields the body is over the limit.
  oversized["notes"] = std::string(1 << 20, 'x');
  auto under_limit = manifest("2.0.0");
  // This leaves 1,000 bytes below 1 MiB for the remaining fields, which need less, so the body
  // stays within the limit.
  under_limit["notes"] = std::string((1 << 20) - 1000, 'x');
  auto notes_number = manifest("2.0.0");
  notes_number["notes"] = 5;

  // With both optionals empty, the check succeeds and reports no newer version.
  struct Case {
    const char* what;
    ScriptedReply reply;
    std::optional<std::string> available;  // when the check answers
    std::optional<std::string> failure;
  };
  const std::string unreachable(texts::server_unreachable);
  // Versions follow semantic ordering, so 1.2.4-rc.9 is below 1.2.4 and 1.2.5-beta.1 above it.
  // Build metadata counts here although the SemVer rules ignore it: 1.2.4+2 is newer than 1.2.4,
  // while 1.2.3+99 stays lower because the numbers are compared first.
  const Case cases[] = {
      {"204: no release", no_content(), std::nullopt, std::nullopt},
      {"404", ScriptedReply::json(404, "{}"), std::nullopt, unreachable},
      {"500", ScriptedReply::json(500, "{}"), std::nullopt, unreachable},
      {"newer", ScriptedReply::json(200, manifest("1.2.5").dump()), "1.2.5", std::nullopt},
      {"equal", ScriptedReply::json(200, manifest("1.2.4").dump()), std::nullopt, std::nullopt},
      {"lower", ScriptedReply::json(200, manifest("1.2.3").dump()), std::nullopt, std::nullopt},
      {"pre-release of the running version", ScriptedReply::json(200, manifest("1.2.4-rc.9").dump()), std::nullopt,
       std::nullopt},
      {"pre-release of a newer version", ScriptedReply::json(200, manifest("1.2.5-beta.1").dump()), "1.2.5-beta.1",
       std::nullopt},
      {"build metadata on the running version", ScriptedReply::json(200, manifest("1.2.4+2").dump()), "1.2.4+2",
       std::nullopt},
      {"build metadata on a lower version", ScriptedReply::json(200, manifest("1.2.3+99").dump()), std::nullopt,
       std::nullopt},
      {"no entry for this platform", ScriptedReply::json(200, without_platform_entry.dump()), std::nullopt,
       unreachable},
      {"no entry, equal version", ScriptedReply::json(200, equal_without_platform_entry.dump()), std::nullopt,
       unreachable},
      {"entry under the key without installer kind", ScriptedReply::json(200, plain_key.dump()), "1.3.0", std::nullopt},
      {"url and signature at the top level", ScriptedReply::json(200, top_level.dump()), "2.0.0", std::nullopt},
      {"top level without url", ScriptedReply::json(200, without_url.dump()), std::nullopt, unreachable},
      {"empty signature", ScriptedReply::json(200, empty_signature.dump()), std::nullopt, unreachable},
      {"package address not https", ScriptedReply::json(200, plain_http.dump()), std::nullopt, unreachable},
      {"version not semantic", ScriptedReply::json(200, bad_version.dump()), std::nullopt, unreachable},
      {"notes not text", ScriptedReply::json(200, notes_number.dump()), std::nullopt, unreachable},
      {"not JSON", ScriptedReply::json(200, "<html>"), std::nullopt, unreachable},
      {"manifest over 1 MiB", ScriptedReply::json(200, oversized.dump()), std::nullopt, unreachable},
      {"manifest just under 1 MiB", ScriptedReply::json(200, under_limit.dump()), "2.0.0", std::nullopt},
      {"connection dropped", dropped(), std::nullopt, unreachable},
  };
  for (const auto& c : cases) {
    auto info = check(c.reply);
    if (c.failure) {
      ASSERT_FALSE(info) << c.what;
      EXPECT_EQ(info.error(), *c.failure) << c.what;
      // A failed result holds no UpdateInfo, so the checks below must not touch it.
      continue;
    }
    ASSERT_TRUE(info) << c.what << ": " << info.error();
    EXPECT_EQ(info->availableVersion, c.available) << c.what;
    EXPECT_EQ(info->currentVersion, "1.2.4") << c.what;
    EXPECT_EQ(info->platform, "windows") << c.what;
  }
}

TEST_F(UpdateCheck, SendsAPlainGetForJson) {
  ASSERT_TRUE(check(manifest("1.2.4")));
  auto requests = server_.requests();
  // One request in all: the check fetches the manifest and never the package.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, manifest_path);
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  // value_or turns a missing header into a failed expectation instead of an access to an empty
  // optional.
  EXPECT_TRUE(requests[0].header("User-Agent").value_or("").starts_with("corvala-updater/"));
}

TEST_F(UpdateCheck, AnswersNotesOnlyWhenTheyHoldText) {
  struct Case {
    const char* what;
    std::optional<std::string> notes;
    std::optional<std::string> expected;
  };
  // Notes made up of white space alone count as absent, and that includes Unicode white space such
  // as U+3000. U+200B does not have that property, so it is kept. Notes with any text come back
  // unchanged, with no trimming at either end.
  const Case cases[] = {
      {"absent", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt},
      {"blanks and line breaks", " \n\t\r\n ", std::nullopt},
      {"Unicode white space", "\u3000\u00a0\u2028\u200a", std::nullopt},
      {"text kept with its white space", "  修复问题\n- 提升速度 \n", "  修复问题\n- 提升速度 \n"},
      {"zero-width space is not white space", "\u200b", "\u200b"},
  };
  for (const auto& c : cases) {
    auto body = manifest("3.0.0");
    if (c.notes) body["notes"] = *c.notes;
    auto info = check(body);
    ASSERT_TRUE(info) << c.what;
    EXPECT_EQ(info->notes, c.expected) << c.what;
  }
  auto nothing = check(manifest("1.0.0"));
  ASSERT_TRUE(nothing);
  // Without a newer version the keys are still written, with null as their value.
  EXPECT_EQ(update_info_to_json(*nothing).dump(),
            R"({"currentVersion":"1.2.4","availableVersion":null,"notes":null,"platform":"windows"})");
}

TEST_F(UpdateCheck, WritesUpdateInfoWithItsKeysInOrder) {
  auto body = manifest("1.3.0");
  body["notes"] = "新功能";
  auto info = check(body);
  ASSERT_TRUE(info);
  // Compares text and not parsed JSON, so key order and unescaped UTF-8 both count. The default
  // json type sorts its keys and would put availableVersion first.
  EXPECT_EQ(update_info_to_json(*info).dump(),
            R"({"currentVersion":"1.2.4","availableVersion":"1.3.0","notes":"新功能","platform":"windows"})");
}

TEST_F(UpdateCheck, AsksTheServerEveryTime) {
  ASSERT_TRUE(check(manifest("1.3.0")));
  ASSERT_TRUE(check(manifest("1.3.0")));
  // Two equal checks make two requests, so an earlier answer is not reused.
  EXPECT_EQ(server_.request_count(), 2u);
}

TEST_F(UpdateCheck, CannotBeSetUpWithoutAnHttpsEndpoint) {
  // An empty, plain HTTP or FTP endpoint is refused before any connection, with the set-up text
  // and not the one for an unreachable server.
  for (const char* endpoint : {"", "http://example.com/latest.json", "ftp://example.com/latest.json"}) {
    auto bad = settings();
    bad.endpoint = endpoint;
    auto info = native_check_update(bad, "1.2.4");
    ASSERT_FALSE(info) << endpoint;
    EXPECT_EQ(info.error(), texts::updater_unavailable) << endpoint;
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST(UpdateManifest, PrefersTheInstallerEntryOverThePlainOne) {
  // All three places carry a different url and signature, so the result shows which one was read
  // and that both values came from the same place.
  json body = {{"version", "2.0.0"},
               {"url", "https://example.com/top"},
               {"signature", "top"},
               {"platforms",
                {{"linux-x86_64", {{"url", "https://example.com/plain"}, {"signature", "plain"}}},
                 {"linux-x86_64-installer", {{"url", "https://example.com/installer"}, {"signature", "installer"}}}}}};
  auto release = parse_update_manifest(body.dump());
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release->url, "https://example.com/installer");
  EXPECT_EQ(release->signature, "installer");

  // With the installer entry gone, the plain platform entry still goes before the top-level url.
  body["platforms"].erase("linux-x86_64-installer");
  release = parse_update_manifest(body.dump());
  ASSERT_TRUE(release);
  EXPECT_EQ(release->url, "https://example.com/plain");
}

}  // namespace
}  // namespace corvala::update
