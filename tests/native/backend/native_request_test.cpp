// What the page is answered for its requests, through the gate and a real TLS service: a file it takes
// as it came (a Word document with a picture, a text export) arrives unchanged, however its bytes happen
// to nest brackets; a reply nested too deep for the page still ends the session or the account its
// top level names, and reaches the page, which learns the ending from it; one that ends nothing is
// refused for the page when the page would read it as JSON.

#include "backend/request_gate.h"
#include "common/json_nesting.h"
#include "common/record_json.h"
#include "common/sha256.h"
#include "gateway_fixture.h"
#include "support/bytes.h"
#include "support/zip_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <random>
#include <vector>

namespace corvala::backend {
namespace {

using namespace gateway_test;

constexpr const char* too_deep_text = "结果结构过深，暂无法读取，请联系支持人员";
constexpr const char* word_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
constexpr std::size_t one_mib = std::size_t{1} << 20;

// A Word document as a writer saves one with a photo in it: its parts, and the picture stored as it
// is, random bytes as far as any reader can tell (the same ones at every run).
std::string word_file_with_picture(std::size_t picture_size) {
  std::vector<unsigned char> picture(picture_size);
  std::mt19937 random(1);
  for (auto& byte : picture) byte = static_cast<unsigned char>(random());
  using test::bytes_of;
  const auto archive = test::make_zip(
      {{"[Content_Types].xml", bytes_of(R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/)"
                                        R"(package/2006/content-types"><Default Extension="png" ContentType=)"
                                        R"("image/png"/></Types>)")},
       {"_rels/.rels", bytes_of(R"(<?xml version="1.0"?><Relationships/>)")},
       {"word/document.xml", bytes_of(R"(<?xml version="1.0"?><w:document><w:body><w:p/></w:body></w:document>)")},
       {"word/media/image1.png", picture}},
      test::ZipMethod::store);
  return {archive.begin(), archive.end()};
}

std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }
const std::string too_deep = nested_arrays(200);

class NativeRequest : public GatewayTest {
 protected:
  NativeRequest() {
    store_login_state(token_for(1), now + 3600);
    cleanup = [this](LoginSession&) -> std::expected<void, std::string> {
      ++cleanups;
      return {};
    };
  }

  // The command's answer as the page gets it: the gate started as the command starts it, its work on
  // the reply run as tasks on threads of their own.
  std::expected<NativeResponse, std::string> answer_to_page(const std::string& path) {
    std::promise<std::expected<NativeResponse, std::string>> answered;
    TaskThreads tasks;
    const GateContext context = gate();
    start_native_request(
        context, path, "GET", std::nullopt, tasks.runner(),
        [&](std::expected<NativeResponse, std::string> answer) { answered.set_value(std::move(answer)); });
    auto answer = answered.get_future().get();
    tasks.join();
    return answer;
  }

  void serve(int status, const std::string& content_type, const std::string& body) {
    server.set_handler([=](const test::RecordedRequest&) {
      test::ScriptedReply reply;
      reply.status = status;
      reply.header_lines = {"Content-Type: " + content_type};
      reply.body = body;
      return reply;
    });
  }

  int cleanups = 0;
};

struct FileCase {
  const char* name;
  const char* format;
  const char* content_type;
  std::function<std::string()> make;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class FilesForThePage : public NativeRequest, public testing::WithParamInterface<FileCase> {};

TEST_P(FilesForThePage, ArriveUnchangedWhateverBracketsTheirBytesHold) {
  const FileCase& c = GetParam();
  const std::string file = c.make();
  ASSERT_TRUE(common::json_nests_deeper_than(file, common::record_json::max_depth))
      << "the file must look nested too deep to be judged by its brackets";
  serve(200, c.content_type, file);

  const auto answer =
      answer_to_page(std::string("/api/export?id=6d5c7a0e-2f34-4a4b-9d5e-0b6f0f6c1a11&format=") + c.format);
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->contentType, c.content_type);
  EXPECT_EQ(answer->bytes.size(), file.size());
  EXPECT_EQ(common::sha256_hex(answer->bytes), common::sha256_hex(file));
  EXPECT_EQ(cleanups, 0);
  EXPECT_EQ(stored_token(), token_for(1));
}

INSTANTIATE_TEST_SUITE_P(Gate, FilesForThePage,
                         testing::Values(FileCase{"WordWithA4MiBPicture", "docx", word_type,
                                                  [] { return word_file_with_picture(4 * one_mib); }},
                                         FileCase{"WordWithA7MiBPicture", "docx", word_type,
                                                  [] { return word_file_with_picture(7 * one_mib); }},
                                         FileCase{"TextFullOfBrackets", "txt", "text/plain; charset=utf-8",
                                                  [] { return "【草稿】" + std::string(300, '['); }}),
                         [](const auto& info) { return info.param.name; });

struct DeepCase {
  const char* name;
  const char* path;
  int status;
  std::string body;
  Ends ends;
};

void PrintTo(const DeepCase& c, std::ostream* out) { *out << c.name; }

class DeepReplies : public NativeRequest, public testing::WithParamInterface<DeepCase> {};

// Each ending rule with a body nested far deeper than the page may read: the clean-up it calls for
// runs, and the page gets the reply itself. A deep reply that ends nothing is refused for the page.
TEST_P(DeepReplies, EndWhatTheirTopLevelSaysAndReachThePageOnlyThen) {
  const DeepCase& c = GetParam();
  serve(c.status, "application/json", c.body);

  const auto answer = answer_to_page(c.path);
  if (c.ends == Ends::nothing) {
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), too_deep_text);
  } else {
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(*answer, (NativeResponse{static_cast<std::uint16_t>(c.status), "application/json", c.body}));
  }
  const secure_store::LifecycleRecord stored = record();
  EXPECT_EQ(cleanups, c.ends == Ends::nothing ? 0 : 1);
  EXPECT_EQ(stored.cleanupPending, c.ends != Ends::nothing);
  EXPECT_EQ(stored.forgetProof, c.ends == Ends::account);
  EXPECT_EQ(stored.cleanupAccountId, c.ends == Ends::account ? std::optional(alice.id) : std::nullopt);
  EXPECT_EQ(client->lifecycle_hold.load(), c.ends == Ends::account);
  EXPECT_EQ(stored_token().has_value(), c.ends == Ends::nothing);
}

INSTANTIATE_TEST_SUITE_P(
    Gate, DeepReplies,
    testing::Values(
        DeepCase{"Unauthorized", "/api/tasks", 401, R"({"error":"登录已失效","details":)" + too_deep + "}",
                 Ends::session},
        DeepCase{"AccountDeleted", "/api/tasks", 403,
                 R"({"code":"ACCOUNT_DELETED","details":)" + too_deep + R"(,"error":"账号已注销"})", Ends::account},
        DeepCase{"DeletionPending", "/api/tasks", 200,
                 R"({"code":"ACCOUNT_DELETION_PENDING","details":)" + too_deep + "}", Ends::account},
        DeepCase{"AccountCodeBeats401", "/api/tasks", 401, R"({"code":"ACCOUNT_DELETED","details":)" + too_deep + "}",
                 Ends::account},
        DeepCase{"StatusSignedOut", "/api/status", 200, R"({"authenticated":false,"details":)" + too_deep + "}",
                 Ends::session},
        DeepCase{"StatusSignedOutAt503", "/api/status", 503, R"({"authenticated":false,"details":)" + too_deep + "}",
                 Ends::session},
        DeepCase{"EndsNothing", "/api/tasks", 200, R"({"ok":true,"details":)" + too_deep + "}", Ends::nothing},
        DeepCase{"StatusSignedIn", "/api/status", 200, R"({"authenticated":true,"details":)" + too_deep + "}",
                 Ends::nothing},
        // The whole body is read: a member after the deep part counts, the last of a repeated one wins,
        // and a body that is not JSON after its deep part ends nothing.
        DeepCase{"CodeAfterTheDeepPart", "/api/tasks", 403,
                 R"({"details":)" + too_deep + R"(,"code":"ACCOUNT_DELETED"})", Ends::account},
        DeepCase{"CodeRepeatedAfterTheDeepPart", "/api/tasks", 200,
                 R"({"code":"ACCOUNT_DELETED","details":)" + too_deep + R"(,"code":"OK"})", Ends::nothing},
        DeepCase{"FlagRepeatedAfterTheDeepPart", "/api/status", 200,
                 R"({"authenticated":false,"details":)" + too_deep + R"(,"authenticated":true})", Ends::nothing},
        DeepCase{"CutShortAfterTheDeepPart", "/api/tasks", 200,
                 R"({"code":"ACCOUNT_DELETED","details":)" + std::string(200, '['), Ends::nothing},
        DeepCase{"HtmlAfterTheDeepPart", "/api/status", 200,
                 R"({"authenticated":false,"details":)" + too_deep + "}<html>502 Bad Gateway</html>", Ends::nothing}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvala::backend
