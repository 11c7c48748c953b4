#include "platform/host/print_dialog.h"

#include "platform/glib_ptr.h"
#include "platform/host/gtk_main_thread.h"

namespace corvala::host {
namespace {

// WebKit raises the page's "beforeprint" and "afterprint" around its own rendering only, so a dialog
// closed without printing would leave the page waiting for an "afterprint" that never comes.
void raise_after_print(WebKitWebView* view) {
  webkit_web_view_evaluate_javascript(view, "window.dispatchEvent(new Event('afterprint'))", -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

bool sits_in_window(WebKitWebView* view) { return GTK_IS_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))); }

bool is_print_dialog(gpointer window) {
  const GType type = g_type_from_name("GtkPrintUnixDialog");  // registered with the first print dialog
  return type != 0 && G_TYPE_CHECK_INSTANCE_TYPE(window, type);
}

template <typename Chosen>
void cancel_print_dialogs_where(Chosen chosen) {
  GList* windows = gtk_window_list_toplevels();
  // Held while answering, as GTK asks of a walk whose handlers might destroy a window.
  g_list_foreach(
      windows, [](gpointer item, gpointer) { g_object_ref(item); }, nullptr);
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (is_print_dialog(item->data) && chosen(GTK_WINDOW(item->data))) {
      gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_CANCEL);
    }
  }
  g_list_free_full(windows, g_object_unref);
}

}  // namespace

void open_print_dialog(WebKitWebView* view) {
  // Held across the dialog: closing the window while it runs takes the view out of the window.
  GObjectPtr<WebKitWebView> held(WEBKIT_WEB_VIEW(g_object_ref(view)));
  GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  const WebKitPrintOperationResponse response =
      webkit_print_operation_run_dialog(operation.get(), GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL && sits_in_window(view)) raise_after_print(view);
}

bool request_print_dialog(WebKitWebView* view) {
  post_to_main([view] { open_print_dialog(view); });
  return true;
}

void cancel_print_dialogs_of(GtkWindow* window) {
  cancel_print_dialogs_where([window](GtkWindow* dialog) { return gtk_window_get_transient_for(dialog) == window; });
}

void cancel_open_print_dialogs() {
  cancel_print_dialogs_where([](GtkWindow*) { return true; });
}

}  // namespace corvala::host
