// Sequential GETs of a 1 KiB body through the service client's road against a bare libcurl
// handle that keeps its connection, both to the in-process TLS server; the time to write an 8 MiB
// reply as a NativeResponse answer; and the refusal of an 8 MiB reply that nests arrays without end
// against the reading of an ordinary reply of that size.

#include "backend/login_session.h"
#include "backend/native_response.h"
#include "backend/service_client.h"
#include "backend/session_reply.h"
#include "secure_store/credential_slot.h"
#include "support/tls_test_server.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace corvala;
using Clock = std::chrono::steady_clock;

// Measures three costs and prints medians: small GETs, encoding a large answer, and refusing a
// deeply nested reply. The service client and the bare handle talk to the same local server in
// alternating rounds, after one untimed request each has set up its connection. Failures gather in
// one flag that is checked after each group, so no figures are printed for work that went wrong.
// The server must be running before either client is built, since both take their transport
// details from it.
constexpr int requests_per_round = 1000;
constexpr int rounds = 7;

// Sorts its own copy, so the caller can still read the first run from the list afterwards. With 7
// rounds it picks index 3, the true middle; the round count should stay odd and above zero.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// Runs the action once on the calling thread and returns the wall time as fractional milliseconds.
// Results leave the action through its captures.
template <typename F>
double milliseconds_of(F&& action) {
  const auto start = Clock::now();
  action();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the service client does per request before and around the transfer: the path rule, the
// session cookie under the session lock, the Origin header.
bool client_get(backend::ServiceClient& client) {
  auto url = backend::validate_api_path(client.base_url, "/api/status");
  if (!url) return false;
  common::HttpsRequest request;
  {
    // The inner block ends the hold on the session before the request is sent, so the lock does
    // not cover the network time. The cookie is moved out first because it has to outlive the
    // block.
    auto session = backend::lock_login_session(client);
    auto cookie = backend::stored_login_cookie(*session, session->clock());
    if (!cookie) return false;
    request.cookie = std::move(*cookie);
  }
  request.url = url->url;
  request.headers.push_back("Origin: " + client.base_url.origin());
  auto reply = client.http_client->send(request);
  // Status and exact length are both checked, so a short or error reply cannot pass as a quick
  // success.
  return reply && reply->head.status == 200 && reply->body.size() == 1024;
}

// libcurl may deliver one body in several pieces, hence the append. Returning any number other
// than the bytes offered would make it abort the transfer.
size_t keep_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One handle used for each request, which is what lets libcurl keep the connection open. The
// handle stores the address of the body member, so the object must stay where it was built.
struct BareCurl {
  CURL* handle = curl_easy_init();
  curl_slist* connect_to = nullptr;
  std::string body;

  explicit BareCurl(const test::TlsTestServer& server) {
    const auto mapping = server.transport().host_mappings.front();
    // The entry sends connections for the mapped host on port 443 to the test server's local port,
    // while the URL and the certificate check keep using the host name.
    const std::string entry = mapping.host + ":443:127.0.0.1:" + std::to_string(mapping.address_port);
    connect_to = curl_slist_append(nullptr, entry.c_str());
    // libcurl copies string options such as this one, so the temporary string may go at the end of
    // the line. It does not copy the connect-to list, which therefore stays a member.
    curl_easy_setopt(handle, CURLOPT_URL, test::TlsTestServer::service_url("/api/status").c_str());
    curl_easy_setopt(handle, CURLOPT_CAINFO, test::TlsTestServer::ca_file().c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  }
  ~BareCurl() {
    // The handle goes first because it still refers to the list freed on the next line.
    curl_easy_cleanup(handle);
    curl_slist_free_all(connect_to);
  }
  bool get() {
    // The write callback appends, so without this the second reply would bring the length to 2048
    // and fail the check.
    body.clear();
    long status = 0;
    return curl_easy_perform(handle) == CURLE_OK &&
           curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200 &&
           body.size() == 1024;
  }
};

}  // namespace

int main() {
  test::TlsTestServer server;
  const std::string body(1024, 'k');
  server.set_handler([&](const test::RecordedRequest&) { return test::ScriptedReply::json(200, body); });

  auto client = backend::build_service_client(test::TlsTestServer::service_url(), std::nullopt,
                                              secure_store::memory_login_slot(), {server.transport()});
  if (!client) {
    std::fprintf(stderr, "cannot build the service client: %s\n", client.error().c_str());
    return 1;
  }
  BareCurl bare(server);
  // This untimed pair opens the connections, which keeps the TLS handshakes out of the rounds. It
  // also shows a broken setup before 14,000 timed requests are sent.
  if (!client_get(**client) || !bare.get()) {
    std::fprintf(stderr, "warm-up request failed\n");
    return 1;
  }

  std::vector<double> client_rounds, bare_rounds;
  bool all_good = true;
  for (int round = 0; round < rounds; ++round) {
    client_rounds.push_back(milliseconds_of([&] {
      // The call stands before the flag on purpose: the other way round, one failure would
      // short-circuit every later request and the round would look fast.
      for (int i = 0; i < requests_per_round; ++i) all_good = client_get(**client) && all_good;
    }));
    bare_rounds.push_back(milliseconds_of([&] {
      for (int i = 0; i < requests_per_round; ++i) all_good = bare.get() && all_good;
    }));
  }
  if (!all_good) {
    std::fprintf(stderr, "a request failed\n");
    return 1;
  }

  std::string eight_mib(8u << 20, '\0');
  // The fixed seed gives the same bytes in each start of the program, so encoding times from
  // different runs can be compared.
  std::mt19937 random(7);
  for (char& c : eight_mib) c = static_cast<char>(random());
  backend::NativeResponse reply{200, "application/json", eight_mib};
  std::vector<double> encode_runs;
  std::size_t encoded_size = 0;
  for (int run = 0; run < rounds; ++run) {
    // Keeping the size uses the result of the encoding and supplies the byte count printed later.
    encode_runs.push_back(milliseconds_of([&] { encoded_size = backend::serialize_native_response(reply).size(); }));
  }

  // 4 MiB of opening and 4 MiB of closing brackets match up, so depth is the reason to refuse the
  // text. The other text has two quotes around 8 MiB - 2 letters, which makes both exactly 8 MiB.
  const std::string nested = std::string(4u << 20, '[') + std::string(4u << 20, ']');
  const std::string ordinary = "\"" + std::string((8u << 20) - 2, 'a') + "\"";
  std::vector<double> refuse_runs, read_runs;
  for (int run = 0; run < rounds; ++run) {
    // Here a refusal is the good outcome, hence the negation; the ordinary text on the next line
    // must be accepted.
    refuse_runs.push_back(milliseconds_of([&] { all_good = !backend::parse_reply_json(nested) && all_good; }));
    read_runs.push_back(milliseconds_of([&] { all_good = backend::parse_reply_json(ordinary) && all_good; }));
  }
  if (!all_good) {
    std::fprintf(stderr, "a reply was not read as it should be\n");
    return 1;
  }

  const double client_ms = median(client_rounds), bare_ms = median(bare_rounds);
  std::printf("connections opened by the server: %zu\n", server.connection_count());
  std::printf("%d GETs of 1 KiB, median of %d rounds:\n", requests_per_round, rounds);
  // Milliseconds times 1000 are microseconds, then divided by the requests: a round of 250 ms over
  // 1000 requests is 250 us each.
  std::printf("  service client: %.1f ms (%.1f us per request)\n", client_ms, client_ms * 1000 / requests_per_round);
  std::printf("  bare libcurl:   %.1f ms (%.1f us per request)\n", bare_ms, bare_ms * 1000 / requests_per_round);
  std::printf("  ratio:          %.3f\n", client_ms / bare_ms);
  // The first run is printed apart from the median because it may include one-time costs, such as
  // first touching memory, that later runs no longer pay.
  std::printf("8 MiB NativeResponse answer (%zu bytes): first %.1f ms, median of %d: %.1f ms\n", encoded_size,
              encode_runs.front(), rounds, median(encode_runs));
  const double refuse_ms = median(refuse_runs), read_ms = median(read_runs);
  std::printf("8 MiB reply, median of %d:\n", rounds);
  std::printf("  nested without end, refused: %.3f ms\n", refuse_ms);
  std::printf("  one string, read:            %.3f ms\n", read_ms);
  std::printf("  ratio:                       %.5f\n", refuse_ms / read_ms);
  return 0;
}
