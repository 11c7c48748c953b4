/*
 * Checks how a result's text is confirmed: a task identifier becomes an export path, the path goes
 * through a request gate, and the reply is examined. export_text_path and check_export_text_reply
 * are first tried on their own with tables of cases; confirm_result_text then joins them over a
 * gate that records or fails. A bad identifier ends the work before the gate is called, and a
 * failure of the gate is passed on unchanged.
 */
#include "export/result_text_confirmation.h"

#include <vector>

#include <gtest/gtest.h>

namespace corvala::exports {
namespace {

constexpr const char* canonical_path = "/api/export?id=0f8fad5b-d9cb-469f-a165-70867728950e&format=txt";
constexpr const char* not_shareable = "成果暂不可分享，请重新打开成果或检查登录";

// The four forms are hyphenated, 32 plain hex digits, in braces, and behind "urn:uuid:". Hex
// digits may have either case and come out in lower case, but the prefix in capitals is refused.
// Spaces are not trimmed, and hyphens are checked by position: "0f8fad5bd-9cb-..." has the right
// length and still fails.
TEST(ExportTextPath, AcceptsTheFourUuidFormsAndNothingElse) {
  struct Case {
    std::string task_id;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"0f8fad5b-d9cb-469f-a165-70867728950e", canonical_path},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", canonical_path},
      {"0f8fad5bd9cb469fa16570867728950e", canonical_path},
      {"{0f8fad5b-d9cb-469f-a165-70867728950e}", canonical_path},
      {"urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e", canonical_path},
      {"00000000-0000-0000-0000-000000000000",
       std::string("/api/export?id=00000000-0000-0000-0000-000000000000&format=txt")},
      {"URN:UUID:0f8fad5b-d9cb-469f-a165-70867728950e", std::nullopt},
      {" 0f8fad5b-d9cb-469f-a165-70867728950e", std::nullopt},
      {"0f8fad5b-d9cb-469f-a165-70867728950e ", std::nullopt},
      {"0f8fad5b-d9cb-469f-a165-70867728950", std::nullopt},
      {"0f8fad5bd-9cb-469f-a165-70867728950e", std::nullopt},
      {"(0f8fad5b-d9cb-469f-a165-70867728950e)", std::nullopt},
      {"0f8fad5b-d9cb-469f-a165-70867728950g", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task_id);
    const auto path = export_text_path(c.task_id);
    if (c.path) {
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(*path, *c.path);
    } else {
      ASSERT_FALSE(path.has_value());
      EXPECT_EQ(path.error(), "成果记录无效");
    }
  }
}

backend::NativeResponse reply(std::uint16_t status, std::string content_type, std::string body) {
  return {.status = status, .contentType = std::move(content_type), .bytes = std::move(body)};
}

// Some replies break two rules at once to fix the order of the checks. The 404 with an empty body
// must get the status text, and 262,145 bytes of 0xFF, too long and not UTF-8 either, must get the
// size text. The type has to be "text/plain" in lower case, alone or directly followed by a
// semicolon.
TEST(ExportTextReply, ChecksStatusThenContentTypeThenSizeThenEncoding) {
  struct Case {
    const char* name;
    backend::NativeResponse reply;
    std::optional<std::string> refusal;
  };
  // The last character takes three bytes in UTF-8; keeping two leaves 6 + 2 = 8 bytes that end
  // inside a character.
  const std::string utf8_cut = std::string("成果") + std::string("中").substr(0, 2);
  const std::vector<Case> cases = {
      {"plain text", reply(200, "text/plain", "成果正文"), std::nullopt},
      {"charset parameter", reply(200, "text/plain; charset=utf-8", "x"), std::nullopt},
      {"parameter without space, any case", reply(200, "text/plain;CHARSET=UTF-8", "x"), std::nullopt},
      {"other success status", reply(201, "text/plain", "x"), not_shareable},
      {"the gate's own lifecycle refusal",
       reply(503, "application/json", R"({"code":"NATIVE_LIFECYCLE_REQUIRED","error":"x","outcomeUnknown":false})"),
       not_shareable},
      {"status is checked before the body", reply(404, "text/plain", ""), not_shareable},
      {"content type in other case", reply(200, "Text/Plain", "x"), not_shareable},
      {"space before the semicolon", reply(200, "text/plain ;charset=utf-8", "x"), not_shareable},
      {"leading space", reply(200, " text/plain", "x"), not_shareable},
      {"no content type", reply(200, "", "x"), not_shareable},
      {"JSON", reply(200, "application/json", "\"x\""), not_shareable},
      {"empty body", reply(200, "text/plain", ""), "内容过长或为空，请使用Word导出"},
      {"256 KiB", reply(200, "text/plain", std::string(262'144, 'a')), std::nullopt},
      {"one byte over 256 KiB", reply(200, "text/plain", std::string(262'145, 'a')), "内容过长或为空，请使用Word导出"},
      {"size is checked before encoding", reply(200, "text/plain", std::string(262'145, '\xff')),
       "内容过长或为空，请使用Word导出"},
      {"cut in a multi-byte character", reply(200, "text/plain", utf8_cut), "成果文字格式无效"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = check_export_text_reply(c.reply);
    if (c.refusal) {
      ASSERT_FALSE(text.has_value());
      EXPECT_EQ(text.error(), *c.refusal);
    } else {
      EXPECT_TRUE(text.has_value());
    }
  }
}

struct RecordedRequest {
  std::string path;
  std::string method;
  std::optional<nlohmann::json> body;
};

TEST(ConfirmResultText, SendsOneBodilessGetOfTheCanonicalPath) {
  std::vector<RecordedRequest> sent;
  const RequestGate gate = [&](const std::string& path, const std::string& method,
                               const std::optional<nlohmann::json>& body) {
    sent.push_back({path, method, body});
    return std::expected<backend::NativeResponse, std::string>(reply(200, "text/plain", "ok"));
  };

  // Upper case in braces, so the canonical path in the record shows that the identifier is
  // rewritten before it is sent.
  EXPECT_TRUE(confirm_result_text(gate, "{0F8FAD5B-D9CB-469F-A165-70867728950E}").has_value());

  // An ASSERT, because sent[0] below needs an element.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, canonical_path);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_FALSE(sent[0].body.has_value());
}

TEST(ConfirmResultText, PassesTheGatesFailureTextOnAndSendsNothingForABadIdentifier) {
  int calls = 0;
  const RequestGate failing = [&](const std::string&, const std::string&, const std::optional<nlohmann::json>&) {
    ++calls;
    return std::expected<backend::NativeResponse, std::string>(std::unexpected("网络连接失败"));
  };

  auto confirmed = confirm_result_text(failing, "0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_FALSE(confirmed.has_value());
  EXPECT_EQ(confirmed.error(), "网络连接失败");

  confirmed = confirm_result_text(failing, "not-a-task");
  ASSERT_FALSE(confirmed.has_value());
  EXPECT_EQ(confirmed.error(), "成果记录无效");
  // The counter covers both calls: 1 after the failing gate, and still 1 after "not-a-task", which
  // is refused before a request is made.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace corvala::exports
