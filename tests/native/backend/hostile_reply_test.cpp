// Service replies that nest arrays without end: refused from their text, and never read while the
// login-session lock is held, so the requests around them go on as usual. How fast the refusal is:
// bench/service_client.

#include "backend/request_gate.h"
#include "backend/session_reply.h"
#include "gateway_fixture.h"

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
    bool neighbour_answered;  // a small request sent when the work on the reply started
  };

  // Sends `path` through the gate; its reply's work runs as a task, and a small request goes out
  // the moment that task starts.
  Outcome send(const std::string& path) {
    server.set_handler([path](const test::RecordedRequest& request) {
      if (request.target == path) return test::ScriptedReply::json(200, hostile_body);
      return test::ScriptedReply::json(200, R"({"ok":true})");
    });
    std::promise<Outcome> outcome;
    TaskThreads threads;
    std::future<bool> neighbour;
    const GateContext context = gate();
    auto run_task = [&, run = threads.runner()](std::function<void()> task) {
      run([&, task = std::move(task)] {
        neighbour = std::async(std::launch::async, [&] {
          const auto reply = request_gate(context, "/api/tasks", "GET", std::nullopt);
          return reply.has_value() && reply->status == 200;
        });
        task();
      });
    };
    start_native_request(context, path, "GET", std::nullopt, run_task,
                         [&](std::expected<NativeResponse, std::string> answer) {
                           outcome.set_value(Outcome{std::move(answer), neighbour.get()});
                         });
    auto result = outcome.get_future().get();
    threads.join();
    return result;
  }
};

TEST_F(HostileReply, IsRefusedWithItsTextWhileAnotherRequestGoesThrough) {
  store_login_state(token_for(1), now + 3600);
  // The status query is read for the login state; any other reply only for what it ends.
  for (const std::string path : {"/api/status", "/api/tasks/7"}) {
    SCOPED_TRACE(path);
    const Outcome outcome = send(path);
    ASSERT_FALSE(outcome.answer.has_value());
    EXPECT_EQ(outcome.answer.error(), too_deep_text);
    EXPECT_TRUE(outcome.neighbour_answered);
    EXPECT_EQ(stored_token(), token_for(1)) << "a reply that cannot be read changes no login state";
  }
}

}  // namespace
}  // namespace corvala::backend
