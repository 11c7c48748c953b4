// Service replies that nest arrays without end: refused from their text, and never read while the
// login-session lock is held, so the requests around them go on as usual: a neighbouring request is
// answered while each read of such a text waits. How fast the refusal is: bench/service_client.

#include "backend/request_gate.h"
#include "backend/session_reply.h"
#include "gateway_fixture.h"
#include "watched_reply_reads.h"

#include <gtest/gtest.h>

#include <future>

namespace corvala::backend {
namespace {

using namespace gateway_test;

constexpr const char* too_deep_text = "结果结构过深，暂无法读取，请联系支持人员";

std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// 8 MiB of brackets, the most the gateway reads of one reply.
const std::string hostile_body = nested_arrays(4 * 1024 * 1024);

TEST(ReplyJson, RefusesNestingBeyondTheRecordLimitAndReadsEverythingUpToIt) {
  const std::string within = "{\"a\":" + nested_arrays(126) + "}";
  const std::string beyond = "{\"a\":" + nested_arrays(127) + "}";
  EXPECT_TRUE(parse_reply_json(within).has_value());
  EXPECT_FALSE(parse_reply_json(beyond).has_value());
  EXPECT_FALSE(parse_reply_json(hostile_body).has_value());
  // Brackets inside texts are no nesting.
  EXPECT_TRUE(parse_reply_json("{\"text\":\"" + std::string(1000, '[') + "\"}").has_value());
}

class HostileReply : public GatewayTest {
 protected:
  struct Outcome {
    std::expected<NativeResponse, std::string> answer;
    std::size_t reads = 0;             // of the hostile text, by the gateway's readers
    std::size_t reads_under_lock = 0;  // begun with the session lock held
    std::size_t neighbours_answered = 0;
  };

  // Sends `path` through the gate, its reply's work on task threads. Each read of the hostile text
  // waits, before it goes on, until a small request sent then has been answered; unless the session
  // lock is held, under which that request would wait for the read.
  Outcome send(const std::string& path) {
    server.set_handler([path](const test::RecordedRequest& request) {
      if (request.target == path) return test::ScriptedReply::json(200, hostile_body);
      return test::ScriptedReply::json(200, R"({"ok":true})");
    });
    Outcome outcome;
    const GateContext context = gate();
    WatchedReplyReads reads([&](std::string_view text) {
      if (text.size() != hostile_body.size()) return;
      ++outcome.reads;
      if (held(client->session_lock)) {
        ++outcome.reads_under_lock;
        return;
      }
      const auto neighbour = request_gate(context, "/api/tasks", "GET", std::nullopt);
      if (neighbour && neighbour->status == 200) ++outcome.neighbours_answered;
    });
    std::promise<std::expected<NativeResponse, std::string>> answer;
    TaskThreads threads;
    start_native_request(context, path, "GET", std::nullopt, threads.runner(),
                         [&](std::expected<NativeResponse, std::string> given) { answer.set_value(std::move(given)); });
    outcome.answer = answer.get_future().get();
    threads.join();
    return outcome;
  }
};

TEST_F(HostileReply, IsRefusedWithItsTextAndReadWhileOtherRequestsAreAnswered) {
  store_login_state(token_for(1), now + 3600);
  // The status query is read for the login state; any other reply only for what it ends.
  for (const std::string path : {"/api/status", "/api/tasks/7"}) {
    SCOPED_TRACE(path);
    const Outcome outcome = send(path);
    ASSERT_FALSE(outcome.answer.has_value());
    EXPECT_EQ(outcome.answer.error(), too_deep_text);
    EXPECT_GT(outcome.reads, 0u);
    EXPECT_EQ(outcome.reads_under_lock, 0u) << "the text was read with the session lock held";
    EXPECT_EQ(outcome.neighbours_answered, outcome.reads);
    EXPECT_EQ(stored_token(), token_for(1)) << "a reply that cannot be read changes no login state";
  }
}

}  // namespace
}  // namespace corvala::backend
