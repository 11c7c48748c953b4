#pragma once
// Keeps the view on the application origin: navigation elsewhere (a link, a script, a dropped file)
// is refused. A new window is never opened inside the application: an https: address that the
// application's own page asks to open in one (the statement links) goes to the user's browser, and
// every other new-window request is refused.

#include <webkit2/webkit2.h>

namespace corvala::host {

void guard_navigation(WebKitWebView* view);

}  // namespace corvala::host
