#pragma once
// Keeps the view on the application origin: navigation elsewhere (a link, a script, a dropped file),
// and new windows are refused.

#include <webkit2/webkit2.h>

namespace corvala::host {

void guard_navigation(WebKitWebView* view);

}  // namespace corvala::host
