/*
 * Starts an asynchronous clearing of a view's website data and reports its outcome through the
 * caller's callback. The callback rides in a heap-allocated Clearing through WebKit's user-data
 * pointer to on_cleared, unless an early check answers it on the spot.
 */
#include "platform/host/webkit_browsing_data.h"

#include "platform/glib_ptr.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

namespace corvala::host {
namespace {

struct Clearing {
  lifecycle::BrowsingDataDone done;
};

void on_cleared(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back ownership of the Clearing allocated when the clearing started, so it is freed once
  // done has returned.
  std::unique_ptr<Clearing> clearing(static_cast<Clearing*>(data));
  GError* error = nullptr;
  const bool cleared = webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  if (error != nullptr) g_error_free(error);
  clearing->done(cleared ? lifecycle::BrowsingDataOutcome::cleared : lifecycle::BrowsingDataOutcome::failed);
}

}  // namespace

void clear_browsing_data(WebKitWebView* view, lifecycle::BrowsingDataDone done) {
  // A view taken out of its window is its own toplevel, which is no GtkWindow.
  if (view == nullptr || !GTK_IS_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)))) {
    done(lifecycle::BrowsingDataOutcome::window_closed);
    return;
  }
  WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view);
  if (manager == nullptr) {
    done(lifecycle::BrowsingDataOutcome::failed);
    return;
  }
  // A time span of 0 clears the data of all time.
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, on_cleared,
                                    new Clearing{std::move(done)});
}

std::function<void(lifecycle::BrowsingDataDone)> browsing_data_clearer(WebKitWebView* view) {
  // Made and released on the main thread, like everything that touches the view.
  std::shared_ptr<GWeakRef> weak(new GWeakRef, [](GWeakRef* ref) {
    g_weak_ref_clear(ref);
    delete ref;
  });
  // GLib tracks a weak reference by its address, so copies of the returned function share this one
  // heap object.
  g_weak_ref_init(weak.get(), view);
  return [weak](lifecycle::BrowsingDataDone done) {
    // Yields a strong reference or null, so the view cannot go away while the clearing is being
    // started.
    GObjectPtr<WebKitWebView> alive(static_cast<WebKitWebView*>(g_weak_ref_get(weak.get())));
    clear_browsing_data(alive.get(), std::move(done));
  };
}

}  // namespace corvala::host
