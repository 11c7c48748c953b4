/*
 * Runs HttpsClient against a scripted TLS server and checks both ends of each exchange: the answer
 * or failure the caller gets, and the requests, connections and handshakes the server saw. A test
 * queues its replies, or sets a handler, before it sends; queued replies are used up in order, and
 * a request that finds none queued still gets an answer. Tests that expect a quick end call send
 * and block, while those about limits or closing use start and wait on a future for a bounded
 * time, so a transfer that never ends shows up as a failed check.
 */
#include "common/https_client.h"

#include "support/hang_limit.h"
#include "support/tls_test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace corvala::common {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;
using test::TlsTestServer;

// The server's transport settings let the client find the server under the service's address and
// accept its certificate.
std::shared_ptr<HttpsClient> client_for(const TlsTestServer& server, TimeLimits limits = {}) {
  auto client = HttpsClient::create(server.transport(), limits);
  EXPECT_TRUE(client.has_value());
  return *client;
}

HttpsRequest get(std::string_view target) {
  HttpsRequest request;
  request.url = TlsTestServer::service_url(target);
  return request;
}

// A reply held this long never comes while the test runs; the server lets it go when it is destroyed.
constexpr std::chrono::milliseconds never = std::chrono::hours(1);
using test::hung;
// Limits that never end a transfer of these tests unless the test sets its own.
constexpr TimeLimits unlimited{.total = never, .connect = never};

// Starts the request and gives its outcome.
std::future<std::expected<HttpsResponse, HttpsFailure>> start(HttpsClient& client, HttpsRequest request) {
  // A promise cannot be copied, so it is held by a shared pointer: the callback stays copyable,
  // and the promise lives on after this function returns. It can be set only once, so this relies
  // on one outcome per request.
  auto outcome = std::make_shared<std::promise<std::expected<HttpsResponse, HttpsFailure>>>();
  auto future = outcome->get_future();
  client.start(std::move(request),
               [outcome](std::expected<HttpsResponse, HttpsFailure> answer) { outcome->set_value(std::move(answer)); });
  return future;
}

std::vector<std::string> targets_of(const std::vector<test::RecordedRequest>& requests) {
  std::vector<std::string> targets;
  for (const auto& request : requests) targets.push_back(request.target);
  return targets;
}

TEST(HttpsClient, AnswersStatusRawHeaderLinesAndBody) {
  TlsTestServer server;
  ScriptedReply reply = ScriptedReply::json(201, R"({"ok":true})");
  reply.header_lines.push_back("Set-Cookie: a=1; Path=/");
  // The lower-case name and the stray spaces are deliberate: both lines must be found under
  // "Set-Cookie", in the order sent, with "  b=2 " trimmed to "b=2" and the attribute after the
  // semicolon in the first line kept.
  reply.header_lines.push_back("set-cookie:  b=2 ");
  server.enqueue(reply);

  auto answer = client_for(server)->send(get("/api/x?q=1"));
  ASSERT_TRUE(answer.has_value()) << answer.error().detail;
  EXPECT_EQ(answer->head.status, 201);
  EXPECT_EQ(answer->body, R"({"ok":true})");
  EXPECT_EQ(answer->head.header("content-type"), "application/json");
  EXPECT_EQ(answer->head.header_values("Set-Cookie"), (std::vector<std::string>{"a=1; Path=/", "b=2"}));
  EXPECT_EQ(server.requests().at(0).target, "/api/x?q=1");
}

TEST(HttpsClient, SendsBodyAndHeadersWithoutAddingContentTypeOrExpect) {
  TlsTestServer server;
  auto client = client_for(server);
  HttpsRequest with_body = get("/api/a");
  with_body.method = "POST";
  with_body.headers = {"Origin: https://example.test", "Content-Type: application/json"};
  // A body of this size gives an HTTP library reason to ask first with an Expect header, which
  // would cost a round trip; the check below wants it sent without one.
  with_body.body = std::string(200'000, 'x');
  HttpsRequest without_body = get("/api/b");
  without_body.method = "POST";

  ASSERT_TRUE(client->send(with_body).has_value());
  ASSERT_TRUE(client->send(without_body).has_value());
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, *with_body.body);
  EXPECT_EQ(seen[0].header("Origin"), "https://example.test");
  EXPECT_EQ(seen[0].header_values("Content-Type"), std::vector<std::string>{"application/json"});
  EXPECT_FALSE(seen[0].header("Expect").has_value());
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, "");
  EXPECT_FALSE(seen[1].header("Content-Type").has_value());
  // A POST whose body was never set must still declare a length of 0, so the server knows that
  // nothing follows the headers.
  EXPECT_EQ(seen[1].header("Content-Length"), "0");
}

TEST(HttpsClient, ReturnsARedirectWithoutFollowingIt) {
  TlsTestServer server;
  ScriptedReply redirect;
  redirect.status = 302;
  // The target is on this same server, so following it would leave a trace: "/elsewhere" would
  // stand between the two requests expected at the end.
  redirect.header_lines = {"Location: " + TlsTestServer::service_url("/elsewhere")};
  server.enqueue(redirect);

  auto client = client_for(server);
  auto answer = client->send(get("/api/x"));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->head.status, 302);
  // A followed redirect would have reached the server before the next request.
  ASSERT_TRUE(client->send(get("/api/next")).has_value());
  EXPECT_EQ(targets_of(server.requests()), (std::vector<std::string>{"/api/x", "/api/next"}));
}

TEST(HttpsClient, ReusesTheConnectionForTheNextRequest) {
  TlsTestServer server;
  auto client = client_for(server);
  // Each send returns before the next one starts, so the connection is idle again by then and a
  // second one would have no excuse.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client->send(get("/api/x")).has_value());
  EXPECT_EQ(server.connection_count(), 1u);
  auto seen = server.requests();
  EXPECT_EQ(seen[2].connection, seen[0].connection);
}

TEST(HttpsClient, HandshakesOnlyWhenTheServerHasClosedTheConnection) {
  TlsTestServer server;
  auto client = client_for(server);
  // Polling: one connection carries every request until the server closes it after the fourth.
  for (int i = 0; i < 3; ++i) server.enqueue(ScriptedReply::json(200, "{}"));
  ScriptedReply closing = ScriptedReply::json(200, "{}");
  closing.close_after = true;
  // This reply is the fourth in the queue, so the first four polls use the queue up and the next
  // four get the server's answer for an empty queue.
  server.enqueue(closing);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(client->send(get("/api/status")).has_value());
  EXPECT_EQ(server.handshake_count(), 1u);
  // The next poll comes after the server has let the connection go.
  ASSERT_TRUE(server.wait_for_closed_connections(1, hung));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(client->send(get("/api/status")).has_value());
  EXPECT_EQ(server.handshake_count(), 2u);
  auto seen = server.requests();
  // Requests 0 to 3 belong to the first connection and 4 to 7 to the second. With two handshakes
  // in all, comparing the first and last of each group is enough.
  EXPECT_EQ(seen[3].connection, seen[0].connection);
  EXPECT_EQ(seen[7].connection, seen[4].connection);
}

TEST(HttpsClient, CarriesManyTransfersAtOnceWithoutAThreadEach) {
  constexpr int transfers = 60;
  std::atomic<int> saw_all_at_once = 0;
  TlsTestServer server;
  // Each request is answered only once the server holds all of them: one after another, they would
  // never all be there. Sixty handshakes under the sanitizers on a busy machine take a while.
  server.set_handler([&](const test::RecordedRequest& request) {
    ScriptedReply reply = ScriptedReply::json(200, request.target);
    reply.hook = [&](const test::RecordedRequest&) {
      // Counted once per reply, so the total reaches 60 only if none of the waits ran out.
      if (server.wait_for_requests(transfers, 2 * hung)) ++saw_all_at_once;
    };
    return reply;
  });
  // Guards the counters and the set below, which the callbacks change on another thread. The
  // client is declared after all of these and so destroyed before them: if an assertion ends the
  // test early, the transfers that fail on closing still find them alive.
  std::mutex mutex;
  std::condition_variable finished;
  int good = 0, done = 0;
  std::set<std::thread::id> answering_threads;
  auto client = client_for(server, unlimited);
  for (int i = 0; i < transfers; ++i) {
    const std::string target = "/api/slow/" + std::to_string(i);
    // The target is copied because the loop's string is gone before the answer comes; the other
    // captures outlive the client.
    client->start(get(target), [&, target](std::expected<HttpsResponse, HttpsFailure> answer) {
      std::lock_guard lock(mutex);
      if (answer && answer->body == target) ++good;
      answering_threads.insert(std::this_thread::get_id());
      ++done;
      finished.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  // Longer than the 2 * hung that the server's hooks wait, so when requests are missing the hooks
  // can give up first and the counts below show it.
  ASSERT_TRUE(finished.wait_for(lock, 3 * hung, [&] { return done == transfers; }));
  EXPECT_EQ(saw_all_at_once, transfers);
  EXPECT_EQ(good, transfers);
  // All of them on the client's one network thread.
  EXPECT_EQ(answering_threads.size(), 1u);
  EXPECT_FALSE(answering_threads.contains(std::this_thread::get_id()));
}

TEST(HttpsClient, ClosingTheClientFailsTheTransfersStillRunning) {
  TlsTestServer server;
  ScriptedReply unanswered = ScriptedReply::json(200, "{}");
  unanswered.delay_before_head = never;
  server.enqueue(unanswered);
  auto client = client_for(server, unlimited);
  auto outcome = start(*client, get("/api/slow"));
  // Makes sure that closing meets a transfer already under way, not one still waiting to be sent.
  ASSERT_TRUE(server.wait_for_requests(1, hung));
  // Closing does not wait for the reply, which never comes.
  client.reset();
  ASSERT_EQ(outcome.wait_for(hung), std::future_status::ready);
  auto answer = outcome.get();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().error, HttpsError::no_reply);
}

TEST(HttpsClient, ServesConcurrentWorkersAndKeepsTheirConnections) {
  TlsTestServer server;
  server.set_handler([](const test::RecordedRequest& request) { return ScriptedReply::json(200, request.target); });
  auto client = client_for(server);
  constexpr int threads = 6, rounds = 15;
  std::atomic<int> good{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < rounds; ++i) {
        std::string target = "/api/t" + std::to_string(t) + "/" + std::to_string(i);
        auto answer = client->send(get(target));
        // The body echoes the target, which differs for each worker and round, so an answer handed
        // to the wrong worker is not counted.
        if (answer && answer->body == target) ++good;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(good, threads * rounds);
  // A worker has at most one request under way, so 6 connections are enough for all 90 requests.
  // Fewer are fine too, when a worker finds one left idle by another.
  EXPECT_LE(server.connection_count(), static_cast<std::size_t>(threads));
}

TEST(HttpsClient, ConnectLimitEndsAHandshakeThatNeverCompletes) {
  // A listener that accepts and then says nothing: the TLS handshake never finishes.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes TCP connections into this backlog without a call to accept, so the client
  // does connect and then gets no answer to its first handshake message.
  ASSERT_EQ(listen(listener, 8), 0);
  // The port was left at 0, so bind chose a free one; it is read back here for the host mapping.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  TransportSettings transport{TlsTestServer::ca_file(), {{"silent.test", 443, "127.0.0.1", ntohs(address.sin_port)}}};
  // Only the connect limit can end it while the test waits: the total limit is far longer.
  auto client = HttpsClient::create(transport, {.total = never, .connect = 300ms}).value();

  auto outcome = start(*client, {.url = "https://silent.test/api/x"});
  const bool ended = outcome.wait_for(hung) == std::future_status::ready;
  // Closed only after the wait, because closing could itself end the transfer, and before the
  // assertion, which leaves the test at once when it fails.
  close(listener);
  ASSERT_TRUE(ended);
  auto answer = outcome.get();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().error, HttpsError::no_reply);
  EXPECT_TRUE(answer.error().timed_out);
}

TEST(HttpsClient, TotalLimitCoversWaitingForTheHeadAndTheBody) {
  TlsTestServer server;
  // The client's own limits would never end these transfers: only the request's total limit can.
  auto client = client_for(server, unlimited);
  ScriptedReply head_never_comes = ScriptedReply::json(200, "{}");
  head_never_comes.delay_before_head = never;
  ScriptedReply body_never_comes = ScriptedReply::json(200, "{}");
  body_never_comes.delay_before_body = never;
  // Queues four replies in the order of the four requests below: warm-up, held body, warm-up, held
  // head.
  for (const ScriptedReply& held : {body_never_comes, head_never_comes}) {
    server.enqueue(ScriptedReply::json(200, "{}"));
    server.enqueue(held);
  }
  auto limited = [] {
    HttpsRequest request = get("/api/x");
    request.total_limit = 2s;
    return request;
  };

  // Each on a connection made beforehand, so the request is out and a head can come at once.
  ASSERT_TRUE(client->send(get("/api/warm-up")).has_value());
  auto body_answer = start(*client, limited());
  ASSERT_EQ(body_answer.wait_for(hung), std::future_status::ready);
  auto body_failure = body_answer.get();
  ASSERT_FALSE(body_failure.has_value());
  EXPECT_EQ(body_failure.error().error, HttpsError::body_interrupted);
  EXPECT_TRUE(body_failure.error().timed_out);
  // The head that did arrive is handed over with the failure, so the caller can still see the
  // status of a reply whose body was cut off.
  ASSERT_TRUE(body_failure.error().head.has_value());
  EXPECT_EQ(body_failure.error().head->status, 200);

  // A second warm-up is needed: the transfer cut off in mid-body leaves a connection that cannot
  // carry another request.
  ASSERT_TRUE(client->send(get("/api/warm-up")).has_value());
  auto head_answer = start(*client, limited());
  ASSERT_EQ(head_answer.wait_for(hung), std::future_status::ready);
  auto head_failure = head_answer.get();
  ASSERT_FALSE(head_failure.has_value());
  EXPECT_EQ(head_failure.error().error, HttpsError::no_reply);
  EXPECT_TRUE(head_failure.error().timed_out);
}

TEST(HttpsClient, StallLimitEndsABodyThatStopsFlowing) {
  TlsTestServer server;
  ScriptedReply trickle;
  trickle.body = std::string(4, 'x');
  // Four pieces of one byte with an endless pause between them: the body begins but cannot finish,
  // and with the client's own limits out of reach only the stall limit of one second can end it.
  trickle.body_piece = 1;
  trickle.pause_between_pieces = never;
  server.enqueue(trickle);

  HttpsRequest request = get("/download");
  request.stall_limit = 1s;
  auto client = client_for(server, unlimited);
  auto outcome = start(*client, std::move(request));
  ASSERT_EQ(outcome.wait_for(hung), std::future_status::ready);
  auto answer = outcome.get();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().error, HttpsError::body_interrupted);
  EXPECT_TRUE(answer.error().timed_out);
}

TEST(HttpsClient, BodyCapAllowsExactlyTheCapAndRefusesOneByteMore) {
  TlsTestServer server;
  auto client = client_for(server);
  server.enqueue(ScriptedReply::json(200, std::string(1000, 'a')));
  server.enqueue(ScriptedReply::json(200, std::string(1001, 'a')));
  HttpsRequest request = get("/api/x");
  request.max_body = 1000;

  auto exact = client->send(request);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->body.size(), 1000u);
  // The same request with the same cap: 1000 bytes passed, and 1001 must fail as a whole, not come
  // back shortened to 1000.
  auto over = client->send(request);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().error, HttpsError::body_too_large);
}

TEST(HttpsClient, DroppedConnectionsAreToldApartByWhetherTheHeadArrived) {
  TlsTestServer server;
  auto client = client_for(server);
  ScriptedReply no_head;
  no_head.drop_before_head = true;
  ScriptedReply half_body = ScriptedReply::json(200, std::string(100, 'a'));
  // The head and 40 of 100 bytes arrive, so this loss is body_interrupted, whereas the reply
  // dropped before its head is no_reply.
  half_body.drop_after_body_bytes = 40;
  server.enqueue(no_head);
  server.enqueue(half_body);

  auto first = client->send(get("/api/x"));
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error().error, HttpsError::no_reply);
  auto second = client->send(get("/api/x"));
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().error, HttpsError::body_interrupted);
}

TEST(HttpsClient, APostLostOnAReusedConnectionIsNotSentAgain) {
  TlsTestServer server;
  auto client = client_for(server);
  // Leaves an idle connection for the POST to reuse. HTTP libraries may quietly repeat a request
  // when a reused connection dies before any reply, and a repeated POST could do its work twice.
  ASSERT_TRUE(client->send(get("/api/warm-up")).has_value());
  ScriptedReply lost;
  lost.drop_before_head = true;
  server.enqueue(lost);

  HttpsRequest post = get("/api/account/deletion");
  post.method = "POST";
  post.headers = {"Content-Type: application/json"};
  post.body = R"({"requestId":"r"})";
  auto answer = client->send(post);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().error, HttpsError::no_reply);
  // Sent again, it would have reached the server before the next request.
  ASSERT_TRUE(client->send(get("/api/next")).has_value());
  EXPECT_EQ(targets_of(server.requests()),
            (std::vector<std::string>{"/api/warm-up", "/api/account/deletion", "/api/next"}));
}

TEST(HttpsClient, StreamsTheBodyAndStopsWhenAskedTo) {
  TlsTestServer server;
  auto client = client_for(server);
  ScriptedReply pieces;
  pieces.body = std::string(30'000, 'z');
  pieces.body_piece = 10'000;
  server.enqueue(pieces);
  server.enqueue(ScriptedReply::json(302, "{}"));

  std::size_t streamed = 0;
  HttpsRequest streaming = get("/download");
  streaming.on_body = [&](std::string_view piece) {
    // Only the sum is checked, since the network may join or split the server's pieces of 10,000
    // bytes on the way.
    streamed += piece.size();
    return true;
  };
  auto answer = client->send(streaming);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(streamed, 30'000u);
  EXPECT_TRUE(answer->body.empty());

  HttpsRequest head_only = get("/api/x");
  // Returning false ends the transfer once the head is in: 302 is not below 300, so the outcome is
  // the failure "stopped", with the head attached.
  head_only.on_head = [](const ResponseHead& head) { return head.status < 300; };
  auto stopped = client->send(head_only);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().error, HttpsError::stopped);
  ASSERT_TRUE(stopped.error().head.has_value());
  EXPECT_EQ(stopped.error().head->status, 302);
}

TEST(HttpsClient, RefusesPlainHttpAndUntrustedCertificates) {
  TlsTestServer server;
  auto client = client_for(server);
  // Aimed at the port the server really listens on, so a missing listener cannot be what makes it
  // fail.
  auto plain = client->send({.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/x"});
  ASSERT_FALSE(plain.has_value());
  EXPECT_EQ(plain.error().error, HttpsError::no_reply);

  // Only the host mappings are taken from the server's settings: the client still reaches the
  // server, and it is the certificate check that ends the attempt.
  TransportSettings system_trust{"", server.transport().host_mappings};
  auto untrusting = HttpsClient::create(system_trust).value();
  auto answer = untrusting->send(get("/api/x"));
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().error, HttpsError::no_reply);
  // Both attempts must end before any request is recorded, so nothing of their content has been
  // taken in.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(HttpsClient, IgnoresProxySettingsFromTheEnvironment) {
  TlsTestServer server;
  // Set in both spellings, and before the client is created, so the test holds whether the
  // environment would be read at creation or at sending.
  setenv("https_proxy", "http://127.0.0.1:9", 1);
  setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
  auto answer = client_for(server)->send(get("/api/x"));
  // Removed before the checks, so that later tests in this process do not inherit the proxy even
  // when a check fails.
  unsetenv("https_proxy");
  unsetenv("HTTPS_PROXY");
  EXPECT_TRUE(answer.has_value());
  EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace corvala::common
