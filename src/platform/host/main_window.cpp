#include "platform/host/main_window.h"

#include <string>

#include "app/assets/asset_serving.h"
#include "platform/glib_ptr.h"
#include "platform/host/print_dialog.h"

namespace corvala::host {
namespace {

void apply_window_options(GtkWindow* window, const app::WindowOptions& options) {
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, options.width, options.height);
  GdkGeometry limits{};
  limits.min_width = options.min_width;
  limits.min_height = options.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, options.resizable);
  gtk_window_set_deletable(window, options.closable);
  gtk_window_set_decorated(window, options.decorations);
  gtk_window_set_keep_above(window, options.always_on_top);
  gtk_window_set_keep_below(window, options.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
  gtk_window_set_accept_focus(window, options.focus);
  if (options.visible_on_all_workspaces) gtk_window_stick(window);
  if (options.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (options.maximized) gtk_window_maximize(window);
  if (options.fullscreen) gtk_window_fullscreen(window);
}

void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// A print dialog runs its own loop inside the main loop, which cannot end while it runs: the dialog
// goes with the window.
void on_window_destroyed(GtkWidget* window, gpointer) {
  cancel_print_dialogs_of(GTK_WINDOW(window));
  gtk_main_quit();
}

}  // namespace

WebKitWebContext* create_web_context(const app::AppConfig& config) {
  if (config.main_window.incognito) return webkit_web_context_new_ephemeral();
  GCharPtr data(g_build_filename(g_get_user_data_dir(), config.identifier.c_str(), "webview", nullptr));
  GCharPtr cache(g_build_filename(g_get_user_cache_dir(), config.identifier.c_str(), "webview", nullptr));
  GObjectPtr<WebKitWebsiteDataManager> manager(
      webkit_website_data_manager_new("base-data-directory", data.get(), "base-cache-directory", cache.get(), nullptr));
  return webkit_web_context_new_with_website_data_manager(manager.get());
}

MainWindow create_main_window(const app::WindowOptions& options, WebKitWebContext* context,
                              WebKitUserContentManager* content, bool automation) {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), !options.javascript_disabled);
  // The interface is text and forms. Composited rendering keeps every layer's tiles as GL textures
  // in the web process (well over 100 MiB once the views have been opened) and repaints through
  // the GL stack; painting straight into the window costs a fraction of that in memory and CPU.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                   "settings", settings.get(), "is-controlled-by-automation", automation, nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  apply_window_options(GTK_WINDOW(window), options);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), nullptr);
  return {window, view};
}

void open_main_window(const MainWindow& main, const app::WindowOptions& options) {
  std::string address = std::string(app::application_origin) + "/" + options.url;
  webkit_web_view_load_uri(main.view, address.c_str());
  if (!options.visible) return;
  gtk_widget_show_all(main.window);
  if (options.focus) gtk_window_present(GTK_WINDOW(main.window));
}

}  // namespace corvala::host
