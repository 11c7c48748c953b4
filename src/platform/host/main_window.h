#pragma once
// The application's one window, "main", with its web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/startup/app_config.h"

namespace corvala::host {

struct MainWindow {
  GtkWidget* window;
  WebKitWebView* view;
};

// A web context whose data lives in the application's own folders, or in memory when the window is
// incognito.
WebKitWebContext* create_web_context(const app::AppConfig& config);

// Creates the window from its options with the view inside. The view is created controlled by
// automation when `automation` is set (it can only be set at creation). Closing the window, or the
// view asking to close, ends the event loop; a print dialog of the window is answered as cancelled.
MainWindow create_main_window(const app::WindowOptions& options, WebKitWebContext* context,
                              WebKitUserContentManager* content, bool automation);

// Loads the window's page from the application origin and shows the window.
void open_main_window(const MainWindow& main, const app::WindowOptions& options);

}  // namespace corvala::host
