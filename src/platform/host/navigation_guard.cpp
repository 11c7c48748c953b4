#include "platform/host/navigation_guard.h"

#include <gtk/gtk.h>

#include "app/assets/asset_serving.h"
#include "common/url_parser.h"

namespace corvala::host {
namespace {

const char* requested_address(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

bool navigation_allowed(WebKitNavigationPolicyDecision* decision) {
  const char* uri = requested_address(decision);
  return uri != nullptr && app::belongs_to_application_origin(uri);
}

bool is_https_address(const char* uri) {
  if (uri == nullptr) return false;
  const auto url = common::ParsedUrl::parse(uri);
  if (!url) return false;
  const auto host = url->part(CURLUPART_HOST);
  return url->part(CURLUPART_SCHEME) == "https" && host && !host->empty();
}

// The address of a new-window request that the user's browser should open, or null. Only the
// application's own page may ask; a page that got there by any other road has no say.
const char* address_for_browser(WebKitWebView* view, WebKitNavigationPolicyDecision* decision) {
  const char* page = webkit_web_view_get_uri(view);
  if (page == nullptr || !app::belongs_to_application_origin(page)) return nullptr;
  const char* uri = requested_address(decision);
  return is_https_address(uri) ? uri : nullptr;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer open_in_browser) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      if (navigation_allowed(WEBKIT_NAVIGATION_POLICY_DECISION(decision))) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      if (const char* uri = address_for_browser(view, WEBKIT_NAVIGATION_POLICY_DECISION(decision))) {
        (*static_cast<BrowserOpener*>(open_in_browser))(view, uri);
      }
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: return FALSE;
  }
  return FALSE;
}

}  // namespace

void open_in_desktop_browser(WebKitWebView* view, const char* uri) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* window = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GError* error = nullptr;
  // A desktop without a browser leaves the click without effect, as it would in any application;
  // the page stays where it was either way.
  if (!gtk_show_uri_on_window(window, uri, GDK_CURRENT_TIME, &error)) g_clear_error(&error);
}

void guard_navigation(WebKitWebView* view, BrowserOpener open_in_browser) {
  // The opener lives as long as the handler: the view lets it go with its handlers.
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), new BrowserOpener(std::move(open_in_browser)),
      +[](gpointer opener, GClosure*) { delete static_cast<BrowserOpener*>(opener); }, GConnectFlags(0));
}

}  // namespace corvala::host
