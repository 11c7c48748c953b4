#pragma once
// Clearing what the web view keeps of the pages it showed, for the local clean-up after an account or
// a session has ended.

#include <webkit2/webkit2.h>

#include <functional>

#include "lifecycle/browsing_data.h"

namespace corvala::host {

// Main thread: starts clearing every kind of website data the view's context keeps, of all time, and
// returns at once. `done` is called once, on the main thread: window_closed when there is no view or
// it no longer sits in a window, else whether the clearing succeeded.
void clear_browsing_data(WebKitWebView* view, lifecycle::BrowsingDataDone done);

// The clearing for the host's operations, bound to the main window's view without keeping it alive:
// once the view has been destroyed it answers window_closed. Call it on the main thread only.
std::function<void(lifecycle::BrowsingDataDone)> browsing_data_clearer(WebKitWebView* view);

}  // namespace corvala::host
