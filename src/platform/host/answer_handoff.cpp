#include "platform/host/answer_handoff.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include <sodium.h>

#include "app/assets/asset_serving.h"
#include "common/base64url.h"
#include "common/sodium.h"
#include "platform/glib_ptr.h"
#include "platform/host/answer_address.h"
#include "platform/host/kept_answers.h"

namespace corvala::host {
namespace {

constexpr const char* answer_scheme = "ipc";
constexpr const char* registered_key = "corvala-handed-off-answers";

KeptAnswers& kept_answers() {
  static KeptAnswers answers;
  return answers;
}

KeptAnswers::Time now() { return std::chrono::steady_clock::now(); }

// Answers a request of the application origin with the status and body; nothing is cached.
void finish(WebKitURISchemeRequest* request, guint status, GBytesPtr body, const char* content_type) {
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(app::application_origin).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Type", content_type);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Serves the next piece of the answer under the address's token, or lets the answer go unread: a
// release answers nothing but whether the token was known.
void on_request(WebKitURISchemeRequest* request, gpointer) {
  const std::string_view address = webkit_uri_scheme_request_get_uri(request);
  GBytesPtr piece;
  if (const auto released = released_token_of(address)) {
    if (kept_answers().release(*released)) return finish(request, 204, bytes_owning(""), "text/plain");
  } else if (const auto token = answer_token_of(address)) {
    piece = kept_answers().take_piece(*token, now());
  }
  if (piece) return finish(request, 200, std::move(piece), "application/octet-stream");
  finish(request, 404, bytes_owning("answer not found"), "text/plain");
}

// Looks for idle answers once a second while any are kept; a page that stopped reading is let go
// within a second of its answer's lifetime.
void sweep_while_kept() {
  static guint sweeping = 0;
  if (sweeping != 0) return;
  sweeping = g_timeout_add_seconds(
      1,
      [](gpointer) -> gboolean {
        kept_answers().release_idle(now());
        if (!kept_answers().empty()) return G_SOURCE_CONTINUE;
        sweeping = 0;
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

using Digest = std::array<std::uint8_t, crypto_generichash_BYTES>;

// A reply is hashed under a personalisation of its own, apart from texts.
constexpr std::array<unsigned char, crypto_generichash_blake2b_PERSONALBYTES> reply_personal{
    'c', 'o', 'r', 'v', 'a', 'l', 'a', ' ', 'r', 'e', 'p', 'l', 'y'};

void add(crypto_generichash_blake2b_state& state, std::string_view part) {
  crypto_generichash_blake2b_update(&state, reinterpret_cast<const unsigned char*>(part.data()), part.size());
}

std::string digest_of(const std::string& text) {
  common::ensure_sodium();
  Digest digest{};
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     nullptr, 0);
  return common::base64url_encode(digest);
}

// The head says the status and the content type exactly as the text does, and where it ends: followed
// by the body, it stands for one reply only.
std::string digest_of(const backend::NativeResponse& reply) {
  common::ensure_sodium();
  crypto_generichash_blake2b_state state;
  crypto_generichash_blake2b_init_salt_personal(&state, nullptr, 0, crypto_generichash_BYTES, nullptr,
                                                reply_personal.data());
  add(state, backend::native_response_head(reply));
  add(state, reply.bytes);
  Digest digest{};
  crypto_generichash_blake2b_final(&state, digest.data(), digest.size());
  return common::base64url_encode(digest);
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
std::string released_answer_address() { return std::string(answer_release_address); }

std::optional<HandedOffMarks> handed_off_marks(const KeptAnswer& answer) {
  if (text_size_of(answer) < answer_handoff_threshold) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&answer)) return HandedOffMarks{text->size(), digest_of(*text), {}};
  const auto& reply = std::get<backend::NativeResponse>(answer);
  return HandedOffMarks{reply.bytes.size(), digest_of(reply), backend::native_response_head(reply)};
}

PageLoad current_page_load() { return kept_answers().current_page_load(); }

std::expected<std::string, std::string> hand_off_answer(std::string bytes, PageLoad asked_by) {
  auto token = kept_answers().keep(std::move(bytes), asked_by, now());
  if (token) sweep_while_kept();
  return token;
}

void begin_page_load() { kept_answers().begin_page_load(); }

}  // namespace corvala::host
