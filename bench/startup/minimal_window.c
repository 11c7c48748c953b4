/* The yardstick of the start-up benchmark: the least a GTK 3 + WebKitGTK program does to show an
 * empty page from a private scheme, drivable by WebKitWebDriver like the application's test build. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* Opens one window with one web view and loads a constant page through a custom scheme answered in
   memory. Started with --automation, it also hands that same view to the driver when a session
   begins. Closing the page or the window destroys the window, which ends the main loop and the
   program. */
static const char page[] = "<!DOCTYPE html><html><head><title>minimal</title></head><body></body></html>";

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  /* The size leaves out the closing zero byte of the array, which is not part of the page. No free
     function is given because the stream reads static data. */
  GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, NULL);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  /* Drops this function's own reference; the request holds another for as long as it reads. */
  g_object_unref(stream);
}

/* The driver asks for a view to control and gets the one already on screen, passed as signal data,
   so no second window opens. */
static WebKitWebView* create_web_view(WebKitAutomationSession* session, gpointer view) {
  (void)session;
  return WEBKIT_WEB_VIEW(view);
}

static void automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer view) {
  (void)context;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Minimal");
  /* The session keeps its own reference to the information, so the local one can be released right
     after. */
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view), view);
}

static void close_window(WebKitWebView* view, gpointer window) {
  (void)view;
  gtk_widget_destroy(GTK_WIDGET(window));
}

int main(int argc, char** argv) {
  /* Without the argument, both the context and the view stay out of automation; the two settings
     below must agree for a driver to use the view. */
  gboolean automation = argc > 1 && strcmp(argv[1], "--automation") == 0;
  gtk_init(NULL, NULL);
  WebKitWebContext* context = webkit_web_context_new();
  /* The scheme has to be known to the context before the load below, or the address would have no
     handler. */
  webkit_web_context_register_uri_scheme(context, "bench", serve, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bench");
  webkit_web_context_set_automation_allowed(context, automation);
  /* The context and the automation setting can be given just at construction, which is why the
     view is built with g_object_new. */
  WebKitWebView* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, NULL));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), view);
  g_signal_connect(view, "close", G_CALLBACK(close_window), window);
  /* Both ways of closing meet here, because close_window destroys the window as well. Without this
     the process would go on with no window. */
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(view, "bench://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
