#include "platform/host/answer_handoff.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/assets/asset_serving.h"
#include "common/tokens.h"
#include "platform/glib_ptr.h"

namespace corvala::host {
namespace {

constexpr const char* answer_scheme = "ipc";
constexpr std::string_view answer_address = "ipc://localhost/";
constexpr const char* registered_key = "corvala-handed-off-answers";

struct KeptAnswer {
  GBytesPtr text;
  std::size_t served = 0;  // bytes already read
};

std::unordered_map<std::string, KeptAnswer>& kept_answers() {
  static std::unordered_map<std::string, KeptAnswer> answers;
  return answers;
}

// The next piece of the answer under the address's token, without a copy; the answer is forgotten
// once its last piece is out. Null when the token is unknown or used up.
GBytesPtr take_piece(std::string_view url) {
  if (!url.starts_with(answer_address)) return nullptr;
  auto& answers = kept_answers();
  auto kept = answers.find(std::string(url.substr(answer_address.size())));
  if (kept == answers.end()) return nullptr;
  KeptAnswer& answer = kept->second;
  const std::size_t size = g_bytes_get_size(answer.text.get());
  const std::size_t length = std::min(answer_piece_size, size - answer.served);
  GBytesPtr piece(g_bytes_new_from_bytes(answer.text.get(), answer.served, length));
  answer.served += length;
  if (answer.served == size) answers.erase(kept);
  return piece;
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  GBytesPtr answer = take_piece(webkit_uri_scheme_request_get_uri(request));
  const bool found = answer != nullptr;
  if (!found) answer = bytes_owning("answer not found");

  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(answer.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(answer.get()))));
  webkit_uri_scheme_response_set_status(response.get(), found ? 200 : 404, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(app::application_origin).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Type", found ? "application/json; charset=utf-8" : "text/plain");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void release_after_lifetime(const std::string& token) {
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, answer_handoff_lifetime_seconds,
      [](gpointer data) {
        kept_answers().erase(*static_cast<std::string*>(data));
        return G_SOURCE_REMOVE;
      },
      new std::string(token), [](gpointer data) { delete static_cast<std::string*>(data); });
}

}  // namespace

void serve_handed_off_answers(WebKitWebContext* context) {
  if (g_object_get_data(G_OBJECT(context), registered_key) != nullptr) return;
  g_object_set_data(G_OBJECT(context), registered_key, GINT_TO_POINTER(1));
  webkit_web_context_register_uri_scheme(context, answer_scheme, on_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, answer_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, answer_scheme);
}

std::string handed_off_answer_address() { return std::string(answer_address); }

std::string hand_off_answer(std::string text) {
  std::string token = common::new_random_token();
  kept_answers().insert_or_assign(token, KeptAnswer{bytes_owning(std::move(text))});
  release_after_lifetime(token);
  return token;
}

void release_handed_off_answers() { kept_answers().clear(); }

}  // namespace corvala::host
