// Many requests at once, sign-ins and sign-outs among them. Built also under ThreadSanitizer
// (scripts/test), where a data race or a lock-order inversion fails the run.

#include "backend/request_forwarder.h"
#include "backend/request_gate.h"
#include "backend/session_reply.h"
#include "gateway_fixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace corvala::backend {
namespace {

using namespace gateway_test;
using nlohmann::json;

constexpr int request_total = 200;
constexpr int worker_count = 16;

enum class Kind { sign_in, sign_out, ordinary, status_query };

Kind kind_of(int index) {
  switch (index % 10) {
    case 3: return Kind::sign_in;
    case 7: return Kind::sign_out;
    case 5: return Kind::status_query;
    default: return Kind::ordinary;
  }
}

struct Result {
  Kind kind;
  std::expected<ForwardedReply, std::string> outcome;
};

class RequestConcurrency : public GatewayTest {};

TEST_F(RequestConcurrency, InterleavedSignInsAndSignOutsLeaveTheStateOfTheLastConfirmedReply) {
  std::atomic<int> issued_tokens{0};
  server.set_handler([&](const test::RecordedRequest& request) {
    if (request.target == "/api/login") return sign_in_reply(token_for(static_cast<std::size_t>(++issued_tokens)));
    if (request.target == "/api/status") return test::ScriptedReply::json(200, R"({"authenticated":true})");
    return test::ScriptedReply::json(200, R"({"ok":true})");
  });
  store_login_state(token_for(0), now + 3600);

  std::vector<std::optional<Result>> results(request_total);
  std::atomic<int> next{0};
  std::atomic<bool> done{false};
  const GateContext context = gate();
  auto work = [&] {
    for (int index = next++; index < request_total; index = next++) {
      const Kind kind = kind_of(index);
      switch (kind) {
        // Sign-ins and sign-outs go straight to the forwarder, whose answer names the generation
        // after its upkeep: that orders the confirmed replies.
        case Kind::sign_in:
          results[index] =
              Result{kind, forward_service_request(std::nullopt, Caller::interface, *client, "/api/login", "POST",
                                                   json{{"phone", "13812345678"}, {"password", "pw"}})};
          break;
        case Kind::sign_out:
          results[index] = Result{kind, forward_service_request(std::nullopt, Caller::interface, *client, "/api/logout",
                                                                "POST", std::nullopt)};
          break;
        case Kind::ordinary:
        case Kind::status_query: {
          auto reply =
              request_gate(context, kind == Kind::ordinary ? "/api/tasks" : "/api/status", "GET", std::nullopt);
          if (reply) {
            results[index] = Result{kind, ForwardedReply{std::move(*reply), std::nullopt}};
          } else {
            results[index] = Result{kind, std::unexpected(std::move(reply.error()))};
          }
          break;
        }
      }
    }
  };
  // A lifecycle command's way into the session runs alongside: lifecycle lock first.
  std::thread lifecycle([&] {
    while (!done) {
      {
        std::lock_guard lifecycle_guard(lifecycle_lock);
        auto session = lock_login_session(*client);
        EXPECT_TRUE(current_session_account(*session).has_value());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::vector<std::thread> workers;
  for (int i = 0; i < worker_count; ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  done = true;
  lifecycle.join();

  // Every request finished with a reply; the state changed only through sign-ins and sign-outs.
  const std::uint64_t final_generation = generation();
  const Result* last = nullptr;
  for (const auto& result : results) {
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->outcome.has_value()) << result->outcome.error();
    const ForwardedReply& forwarded = *result->outcome;
    EXPECT_TRUE(forwarded.reply.status == 200 || forwarded.reply.status == 409 || forwarded.reply.status == 401)
        << forwarded.reply.status;
    if (forwarded.generation && *forwarded.generation == final_generation &&
        (result->kind == Kind::sign_in || result->kind == Kind::sign_out)) {
      ASSERT_EQ(last, nullptr) << "two replies claim the final generation";
      last = &*result;
    }
  }
  ASSERT_NE(last, nullptr) << "no confirmed reply names the final generation";
  // Sign-ins and sign-outs are always sent; an ordinary request may be refused before sending
  // when the session moved after the gate looked at it.
  const auto sent = server.requests();
  EXPECT_EQ(std::ranges::count(sent, std::string("/api/login"), &test::RecordedRequest::target), request_total / 10);
  EXPECT_EQ(std::ranges::count(sent, std::string("/api/logout"), &test::RecordedRequest::target), request_total / 10);

  auto session = lock_login_session(*client);
  if (last->kind == Kind::sign_in) {
    const std::string token = parse_reply_json(last->outcome->reply.bytes).value().at("token");
    ASSERT_TRUE(session->cached.has_value());
    EXPECT_EQ(session->cached->token, token);
    EXPECT_EQ(stored_token(), token);
  } else {
    EXPECT_FALSE(session->cached.has_value());
    EXPECT_EQ(stored_token(), std::nullopt);
  }
  EXPECT_FALSE(session->clear_pending);
}

}  // namespace
}  // namespace corvala::backend
