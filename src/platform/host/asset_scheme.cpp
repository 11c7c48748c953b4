/*
 * Answers the web view's requests under the asset scheme from a responder that the application
 * supplies. Registration moves that responder to the heap and gives it to the context, which
 * passes it back with each request and deletes it through the destroy callback. The handler turns
 * the responder's answer into a WebKit response and finishes the request before it returns.
 */
#include "platform/host/asset_scheme.h"

#include <memory>
#include <string>

#include "platform/glib_ptr.h"

namespace corvala::host {
namespace {

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const AssetResponder& respond = *static_cast<AssetResponder*>(data);
  app::AssetAnswer answer = respond(webkit_uri_scheme_request_get_uri(request));

  // Read before the body is moved out on the next line; afterwards its size would no longer be
  // reliable.
  auto length = static_cast<gint64>(answer.body.size());
  GBytesPtr bytes = bytes_owning(std::move(answer.body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  // Every header goes into the message headers, the content type included: once headers are set, the
  // response's own content type is ignored.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The response takes ownership of the headers here, so they have no owner of their own and are
  // not freed.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, AssetResponder respond) {
  webkit_web_context_register_uri_scheme(context, asset_scheme, on_request, new AssetResponder(std::move(respond)),
                                         [](gpointer data) { delete static_cast<AssetResponder*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, asset_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, asset_scheme);
}

}  // namespace corvala::host
