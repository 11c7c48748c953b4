#pragma once
// Driving the application through WebKitWebDriver. Only the test build accepts it.

#include <webkit2/webkit2.h>

#include "app/startup/app_context.h"

namespace corvala::host {

// Removes "--automation" from the arguments (before GTK reads them) and tells whether it was there.
// The release build leaves the arguments alone and answers false.
bool take_automation_flag(int& argc, char** argv);

void allow_automation(WebKitWebContext* context);

// Answers the driver's sessions with the main view, which is already loading the page.
void serve_automation_sessions(WebKitWebContext* context, WebKitWebView* main_view, const app::PackageInfo& package);

}  // namespace corvala::host
