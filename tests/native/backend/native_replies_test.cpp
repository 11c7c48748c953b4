/*
 * Checks the JSON texts the native side hands to the page, byte for byte. One table compares
 * ready-made replies with their status and exact body, so key order and escaping count as much as
 * content. A second group serialises a NativeResponse and parses it back, to show that the body
 * survives as a list of numbers and that the length counted beforehand is right. The last group
 * asks the companion policy about path and method pairs, and a refusal must be a complete 403
 * reply. These checks need no server and share no state.
 */
#include "backend/native_replies.h"

#include "backend/companion_policy.h"

#include <gtest/gtest.h>

namespace corvala::backend {
namespace {

using nlohmann::json;

struct BuilderCase {
  const char* name;
  NativeResponse reply;
  std::uint16_t status;
  const char* body;
};

class ReplyBuilders : public testing::TestWithParam<BuilderCase> {};

// The body is compared as text and not as parsed JSON, so a reply with the same members in another
// order fails.
TEST_P(ReplyBuilders, WriteTheirStatusAndExactBody) {
  const BuilderCase& c = GetParam();
  EXPECT_EQ(c.reply.status, c.status);
  EXPECT_EQ(c.reply.contentType, "application/json");
  EXPECT_EQ(c.reply.bytes, c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplyBuilders,
    testing::Values(
        BuilderCase{
            "BindingRetired", binding_retired_reply(), 410,
            R"({"code":"DEVICE_BINDING_RETIRED","error":"设备绑定与换绑恢复已停用，请使用手机号和密码登录。"})"},
        BuilderCase{
            "GateLifecycleRequired",
            lifecycle_error_reply(reply_code::lifecycle_required, reply_text::gate_lifecycle_required, Outcome::known),
            503,
            R"({"code":"NATIVE_LIFECYCLE_REQUIRED","error":"请先通过账号安全入口核对本机状态。","outcomeUnknown":false})"},
        BuilderCase{"ForwarderLifecycleRequired", lifecycle_required_reply(), 403,
                    R"({"code":"NATIVE_LIFECYCLE_REQUIRED","error":"请通过账号安全入口核对或完成当前安全操作。"})"},
        BuilderCase{
            "OutcomeUnknown", outcome_unknown_reply(), 503,
            R"({"code":"OUTCOME_UNKNOWN","error":"操作结果尚未确认，请查询原申请；不要重复确认。","outcomeUnknown":true})"},
        BuilderCase{"SessionChanged", session_changed_reply(), 409,
                    R"({"error":"操作期间登录状态已改变，旧响应已停止显示。已提交的操作请重新登录后查看记录。"})"},
        BuilderCase{"LogoutUnconfirmed", logout_unconfirmed_reply(), 401,
                    R"({"error":"已清除此设备的登录状态。网络未能确认服务端退出，请连接网络后重新登录。"})"},
        BuilderCase{
            "LocalCleanupPending", local_cleanup_pending_reply(), 503,
            R"({"code":"LOCAL_CLEANUP_PENDING","deletionConfirmed":true,"error":"注销已确认，账号访问已停止；本机清理尚未完成，请重试查询原回执。","outcomeUnknown":false})"},
        BuilderCase{
            "LocalCacheCleanupPendingIs401", local_cache_cleanup_pending_reply(), 401,
            R"({"code":"LOCAL_CACHE_CLEANUP_PENDING","error":"登录状态已失效，本机业务缓存清理待重试。","outcomeUnknown":false})"},
        BuilderCase{"JsonReplySortsKeys", json_reply(json{{"state", "x"}, {"kind", "deletion"}}), 200,
                    R"({"kind":"deletion","state":"x"})"},
        BuilderCase{
            "JsonReplyEscapesMinimally",
            json_reply(json{{"t", std::string("a\"b\\c/d\x01\n\t\x7f中")}, {"n", json::array({1, nullptr, false})}}),
            200, "{\"n\":[1,null,false],\"t\":\"a\\\"b\\\\c/d\\u0001\\n\\t\x7f中\"}"},
        BuilderCase{"KeysSortByBytes", json_reply(json{{"b", 1}, {"a", 2}, {"B", 3}, {"中", 4}, {"z", 5}}), 200,
                    R"({"B":3,"a":2,"b":1,"z":5,"中":4})"}),
    [](const testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.name); });

TEST(NativeResponseAnswer, KeepsDeclarationOrderAndWritesEveryByteAsANumber) {
  // The length 3 is given because the first byte is NUL and would otherwise end the text at once.
  // The "A" is added separately: written straight after \xff it would be read as one more hex
  // digit of that escape.
  NativeResponse reply{201, "text/plain; charset=\"utf-8\"", std::string("\x00\x7f\xff", 3) + "A"};
  EXPECT_EQ(serialize_native_response(reply),
            R"({"status":201,"contentType":"text/plain; charset=\"utf-8\"","bytes":[0,127,255,65]})");
  // An empty body still writes its brackets, and an empty content type its quotes.
  EXPECT_EQ(serialize_native_response(NativeResponse{204, "", ""}), R"({"status":204,"contentType":"","bytes":[]})");
}

TEST(NativeResponseAnswer, ReadsBackAsTheSameBytes) {
  std::string body;
  // 768 bytes, so each of the 256 byte values occurs three times.
  for (int i = 0; i < 3 * 256; ++i) body += static_cast<char>(i % 256);
  auto answer = json::parse(serialize_native_response(NativeResponse{200, "application/octet-stream", body}));
  ASSERT_EQ(answer["bytes"].size(), body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    // The cast matters where char is signed: byte 200 would read as -56 and never equal the 200 in
    // the answer.
    ASSERT_EQ(answer["bytes"][i].get<int>(), static_cast<unsigned char>(body[i])) << i;
  }
}

// The length counted without writing is the written text's: it decides which answers are handed off,
// and the text is written into exactly that room.
TEST(NativeResponseAnswer, TheCountedLengthIsTheWrittenTexts) {
  std::string mixed;
  // 37 is odd, so i * 37 mod 256 passes through all 256 values before it repeats. The body
  // therefore mixes numbers of one, two and three digits in a scattered order.
  for (int i = 0; i < 1000; ++i) mixed += static_cast<char>((i * 37) % 256);
  // The bodies cover the ways the length can vary: no numbers and no commas, a single number,
  // forty three-digit numbers with 39 commas, a lone one-digit 0, and the mixture.
  for (const std::string& body :
       {std::string(), std::string("A"), std::string(40, '\xff'), std::string(1, '\0'), mixed}) {
    const NativeResponse reply{200, "a \"quoted\" type", body};
    const std::string text = serialize_native_response(reply);
    EXPECT_EQ(native_response_text_size(reply), text.size()) << "body of " << body.size();
    EXPECT_EQ(json::parse(text)["bytes"].size(), body.size());
  }
}

TEST(CompanionPolicy, IsReadFromTheEmbeddedText) {
  const IosCompanionPolicy& policy = companion_policy();
  // A pair added to or taken from the embedded policy changes this count, so the number has to be
  // updated with it.
  EXPECT_EQ(policy.allowedRequests.size(), 58u);
  EXPECT_EQ(policy.deniedMessage, "此操作不在当前 iPhone 客户端的使用范围内。");
}

struct PolicyCase {
  const char* method;
  const char* path;
  bool allowed;
};

class CompanionPolicyTable : public testing::TestWithParam<PolicyCase> {};

TEST_P(CompanionPolicyTable, PassesListedPairsOnly) {
  const PolicyCase& c = GetParam();
  // The path comes first here, while PolicyCase lists the method first. Both are texts, so
  // swapping them would still compile.
  auto refusal = check_companion_policy(c.path, c.method);
  if (c.allowed) {
    EXPECT_FALSE(refusal.has_value());
  } else {
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->status, 403);
    EXPECT_EQ(refusal->bytes, R"({"error":"此操作不在当前 iPhone 客户端的使用范围内。"})");
  }
}

// Pairs match exactly: "get" is not "GET", and "/api/status/" is not "/api/status". A path allowed
// for one method stays refused for the other, as the device-recovery pairs show in both
// directions.
INSTANTIATE_TEST_SUITE_P(Pairs, CompanionPolicyTable,
                         testing::Values(PolicyCase{"GET", "/api/status", true},
                                         PolicyCase{"POST", "/api/status", false},
                                         PolicyCase{"get", "/api/status", false}, PolicyCase{"GET", "/api/task", true},
                                         PolicyCase{"GET", "/api/device-recovery/requests", true},
                                         PolicyCase{"POST", "/api/device-recovery/requests", false},
                                         PolicyCase{"POST", "/api/device-recovery/approve", true},
                                         PolicyCase{"GET", "/api/device-recovery/approve", false},
                                         PolicyCase{"POST", "/api/sms/password/reset", true},
                                         PolicyCase{"GET", "/api/status/", false}));

}  // namespace
}  // namespace corvala::backend
