#include "backend/service_reply_normalizer.h"

#include <gtest/gtest.h>

namespace corvala::backend {
namespace {

using nlohmann::json;

constexpr const char* outcome_unknown_body =
    R"({"code":"OUTCOME_UNKNOWN","error":"操作结果尚未确认，请查询原申请；不要重复确认。","outcomeUnknown":true})";

struct NormalizeCase {
  const char* name;
  std::uint16_t status;
  std::string body;
  std::uint16_t answered_status;
  std::string answered_body;
};

class NormalizeTable : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTable, AnswersTheFixedShape) {
  const NormalizeCase& c = GetParam();
  auto normalized = normalize_service_reply(NativeResponse{c.status, "text/html", c.body});
  ASSERT_FALSE(normalized.has_value());
  EXPECT_EQ(normalized.error().status, c.answered_status);
  EXPECT_EQ(normalized.error().contentType, "application/json");
  EXPECT_EQ(normalized.error().bytes, c.answered_body);
}

const std::string code64(64, 'A');

INSTANTIATE_TEST_SUITE_P(
    Replies, NormalizeTable,
    testing::Values(
        NormalizeCase{"EmptySuccess", 200, "", 503, outcome_unknown_body},
        NormalizeCase{"HtmlError", 502, "<html>bad gateway</html>", 503, outcome_unknown_body},
        NormalizeCase{"TruncatedJson", 404, R"({"error":"x")", 503, outcome_unknown_body},
        NormalizeCase{"KnownFieldsOnly", 404, R"({"extra":1,"error":"没有找到","code":"NOT_FOUND"})", 404,
                      R"({"code":"NOT_FOUND","error":"没有找到"})"},
        NormalizeCase{"BadCodeDroppedOutcomeUnknownFrom500", 503, R"({"error":"e","code":"Bad-code"})", 503,
                      R"({"error":"e","outcomeUnknown":true})"},
        NormalizeCase{"Code64Kept", 400, R"({"error":"e","code":")" + code64 + R"("})", 400,
                      R"({"code":")" + code64 + R"(","error":"e"})"},
        NormalizeCase{"Code65Dropped", 400, R"({"error":"e","code":")" + code64 + R"(A"})", 400, R"({"error":"e"})"},
        NormalizeCase{"EmptyCodeKept", 400, R"({"error":"","code":""})", 400, R"({"code":"","error":""})"},
        NormalizeCase{"Error1024Kept", 409, R"({"error":")" + std::string(1024, 'e') + R"("})", 409,
                      R"({"error":")" + std::string(1024, 'e') + R"("})"},
        NormalizeCase{"Error1025Replaced", 409, R"({"error":")" + std::string(1025, 'e') + R"("})", 409,
                      R"({"error":"安全操作未完成，请核对状态后重试。"})"},
        NormalizeCase{"NumericErrorReplaced", 422, R"({"error":5})", 422,
                      R"({"error":"安全操作未完成，请核对状态后重试。"})"},
        NormalizeCase{
            "DetailsFiltered", 429,
            R"({"error":"e","details":{"retryAt":1700000000,"requestId":7,"requiredVersion":null,"other":"x"}})", 429,
            R"({"details":{"requestId":7,"retryAt":1700000000},"error":"e"})"},
        NormalizeCase{"DetailsStringsKept", 426, R"({"error":"e","details":{"requiredVersion":"1.3.0"}})", 426,
                      R"({"details":{"requiredVersion":"1.3.0"},"error":"e"})"},
        NormalizeCase{"DetailsNotAnObject", 400, R"({"error":"e","details":"later"})", 400,
                      R"({"details":{},"error":"e"})"},
        NormalizeCase{"TopLevelArray", 500, R"([1,2])", 500,
                      R"({"error":"安全操作未完成，请核对状态后重试。","outcomeUnknown":true})"}),
    [](const testing::TestParamInfo<NormalizeCase>& info) { return std::string(info.param.name); });

TEST(NormalizeServiceReply, GivesTheValueOfASuccessfulJsonReply) {
  auto normalized = normalize_service_reply(NativeResponse{204, "", R"({"state":"closed-without-applying"})"});
  ASSERT_TRUE(normalized.has_value());
  EXPECT_EQ((*normalized)["state"], "closed-without-applying");
}

const char* request_id = "5d8f1a2b-3c4d-4e5f-8a9b-0c1d2e3f4a5b";

json valid_status() {
  return json{{"requestId", request_id},     {"state", "accepted"},       {"requestedAt", 1700000000},
              {"onlineDueAt", 1700086400.5}, {"backupStatus", "pending"}, {"deadlineCommitmentPublished", false},
              {"surplus", "dropped"}};
}

TEST(SanitizeDeletionStatus, CopiesTheEightKnownFieldsWithMissingOptionalsAsNull) {
  auto sanitized = sanitize_deletion_status(valid_status(), request_id);
  ASSERT_TRUE(sanitized.has_value());
  EXPECT_EQ(write_native_json(*sanitized),
            R"({"backupPurgeDueAt":null,"backupStatus":"pending","deadlineCommitmentPublished":false,)"
            R"("onlineDueAt":1700086400.5,"onlineErasedAt":null,"requestId":"5d8f1a2b-3c4d-4e5f-8a9b-0c1d2e3f4a5b",)"
            R"("requestedAt":1700000000,"state":"accepted"})");
}

TEST(SanitizeDeletionStatus, RefusesEveryFieldThatBreaksItsRule) {
  const std::vector<std::pair<const char*, json>> broken = {
      {"requestId", "5D8F1A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B"},
      {"requestId", nullptr},
      {"state", "ACCEPTED"},
      {"state", "cancelled"},
      {"requestedAt", "1700000000"},
      {"onlineDueAt", nullptr},
      {"onlineErasedAt", "soon"},
      {"backupPurgeDueAt", true},
      {"backupStatus", "lost"},
      {"deadlineCommitmentPublished", 1},
  };
  for (const auto& [key, value] : broken) {
    json status = valid_status();
    status[key] = value;
    auto sanitized = sanitize_deletion_status(status, request_id);
    ASSERT_FALSE(sanitized.has_value()) << key << " = " << value;
    EXPECT_EQ(sanitized.error().bytes, outcome_unknown_body);
  }
  for (const char* required : {"state", "requestedAt", "backupStatus", "deadlineCommitmentPublished"}) {
    json status = valid_status();
    status.erase(required);
    EXPECT_FALSE(sanitize_deletion_status(status, request_id).has_value()) << required;
  }
  EXPECT_FALSE(sanitize_deletion_status(json::array(), request_id).has_value());
}

TEST(SanitizeDeletionStatus, AcceptsNullAndNumbersForTheOptionalTimes) {
  json status = valid_status();
  status["onlineErasedAt"] = nullptr;
  status["backupPurgeDueAt"] = 1700172800;
  auto sanitized = sanitize_deletion_status(status, request_id);
  ASSERT_TRUE(sanitized.has_value());
  EXPECT_TRUE((*sanitized)["onlineErasedAt"].is_null());
  EXPECT_EQ((*sanitized)["backupPurgeDueAt"], 1700172800);
}

TEST(LifecyclePath, NamesExactlyTheEightPaths) {
  for (const char* path :
       {"/api/account/deletion", "/api/account/deletion/status", "/api/device-recovery/request",
        "/api/device-recovery/status", "/api/device-recovery/verify", "/api/device-recovery/complete",
        "/api/device-recovery/credential", "/api/lifecycle/request-outcome"}) {
    EXPECT_TRUE(is_lifecycle_path(path)) << path;
  }
  for (const char* path : {"/api/account/deletion/", "/api/account/deletion?x=1", "/api/device-recovery/requests",
                           "/API/account/deletion", "/api/account"}) {
    EXPECT_FALSE(is_lifecycle_path(path)) << path;
  }
}

}  // namespace
}  // namespace corvala::backend
