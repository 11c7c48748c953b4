#pragma once
// Keeps the view on the application origin: navigation elsewhere (a link, a script, a dropped file)
// is refused. A new window is never opened inside the application: an https: address that the
// application's own page asks to open in one (the statement links) goes to the user's browser, and
// every other new-window request is refused.

#include <webkit2/webkit2.h>

#include <functional>

namespace corvala::host {

// Hands an https: address to a browser outside the application; `view` is the view that asked.
using BrowserOpener = std::function<void(WebKitWebView* view, const char* uri)>;

// The desktop's default browser (through the portal where the desktop has one). The browser gets the
// address alone: no referrer and no opener go with it.
void open_in_desktop_browser(WebKitWebView* view, const char* uri);

// Guards the view for its life; the addresses for a browser go to `open_in_browser`.
void guard_navigation(WebKitWebView* view, BrowserOpener open_in_browser = open_in_desktop_browser);

}  // namespace corvala::host
