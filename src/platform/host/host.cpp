#include "platform/host/host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "app/assets/asset_serving.h"
#include "build_settings.h"
#include "platform/glib_ptr.h"
#include "platform/host/asset_scheme.h"
#include "platform/host/automation.h"
#include "platform/host/command_bridge.h"
#include "platform/host/gtk_main_thread.h"
#include "platform/host/gtk_save_dialog.h"
#include "platform/host/main_window.h"
#include "platform/host/navigation_guard.h"
#include "platform/host/print_dialog.h"
#include "platform/host/print_to_pdf.h"
#include "platform/host/webkit_browsing_data.h"

namespace corvala::host {
namespace {

std::atomic<int> requested_exit_code = 0;

void set_default_window_icon(const app::AppContext& context) {
  // The pixels stay where they are in the executable; the image only refers to them.
  GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(context.default_window_icon.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                      16, 16, 16 * 4, nullptr, nullptr));
  gtk_window_set_default_icon(icon.get());
}

// What the command surface may ask of the window, bound to its view. The view lives until the loop
// has ended; the operations that outlive it only post work, which is then dropped unrun.
app::HostOperations host_operations(WebKitWebView* view) {
  return {
      .post_to_main = post_to_main,
      .quit = request_exit,
      .end_process = end_process,
      .local_data_folder = [] { return std::optional<std::filesystem::path>(g_get_user_data_dir()); },
      .clear_browsing_data = browsing_data_clearer(view),
      .choose_save_location = choose_save_location,
      .request_print_dialog = [view] { return request_print_dialog(view); },
      .start_pdf_job =
          [view](std::filesystem::path path, exports::CompletionSender sender) {
            return start_pdf_job(view, std::move(path), std::move(sender));
          },
  };
}

}  // namespace

std::expected<HostStart, std::string> start_host(int& argc, char**& argv) {
  HostStart start;
  start.automation = take_automation_flag(argc, argv);
#if CORVALA_TEST_BUILD
  // The end-to-end tests check how a failed start is reported.
  if (std::getenv("CORVALA_TEST_FAIL_STARTUP") != nullptr)
    return std::unexpected("start-up failure forced by the test build");
#endif
  // The program interprets no argument, so GTK gets none to interpret either (no "--display",
  // "--gtk-module" or other options from whoever starts it).
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = gdk_get_display_arg_name();
    return std::unexpected(std::string("cannot open display: ") + (display != nullptr ? display : ""));
  }
  mark_main_thread();
  return start;
}

int run_host(const HostStart& start, HostSetup setup) {
  const app::AppContext& context = setup.context;
  g_set_prgname(context.config.identifier.c_str());
  g_set_application_name(context.config.product_name.c_str());
  set_default_window_icon(context);

  GObjectPtr<WebKitWebContext> web_context(create_web_context(context.config));
  if (start.automation) allow_automation(web_context.get());
  register_asset_scheme(web_context.get(), [&context](std::string_view url) {
    return app::answer_asset_request(*context.assets, context.config.security.content_security_policy, url);
  });

  const app::WindowOptions& options = context.config.main_window;
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  MainWindow main = create_main_window(options, web_context.get(), content.get(), start.automation);
  guard_navigation(main.view);
  install_command_bridge(content.get(), main.view, options.label, setup.attach(host_operations(main.view)));
  if (start.automation) serve_automation_sessions(web_context.get(), main.view, context.package);
  open_main_window(main, options);

  setup.setup_hook();
  gtk_main();
  // Nothing that waits for the loop may wait on: posted work is dropped and open dialogs are
  // answered as cancelled.
  end_main_thread_work();
  cancel_open_save_dialogs();
  return requested_exit_code;
}

void request_exit(int exit_code) {
  post_to_main([exit_code] {
    requested_exit_code = exit_code;
    // A print dialog runs a loop of its own inside the main loop, which cannot end while it runs.
    cancel_open_print_dialogs();
    gtk_main_quit();
  });
}

void end_process(int exit_code) {
  std::fflush(nullptr);
  std::_Exit(exit_code);
}

}  // namespace corvala::host
