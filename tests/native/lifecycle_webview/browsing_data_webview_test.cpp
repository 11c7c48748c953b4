// The web view's browsing data cleared for real: a WebKit view under a virtual display stores data the
// way the page does, the clean-up's worker waits while the main thread clears it, and the page finds
// nothing afterwards.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "lifecycle/browsing_data.h"
#include "platform/glib_ptr.h"
#include "platform/host/webkit_browsing_data.h"
#include "support/main_loop.h"

namespace corvala::host {
namespace {

// Web storage is kept per origin. Both pages of a test load under this address, so the second
// would see what the first had stored. No server is needed, as the HTML is handed over as text.
constexpr const char* page_origin = "http://localhost/";

using test::spin_until;

// The members are built in the order they are declared, and each step needs the one before:
// folder, data manager, web context, view.
class BrowsingDataWebView : public testing::Test {
 public:
  // The process id keeps parallel runs apart. Cases in the same process share the path, so
  // TearDown has to empty it.
  std::filesystem::path data_dir =
      std::filesystem::temp_directory_path() / ("corvala-webview-" + std::to_string(::getpid()));
  GObjectPtr<WebKitWebsiteDataManager> manager{
      webkit_website_data_manager_new("base-data-directory", (data_dir / "data").c_str(), "base-cache-directory",
                                      (data_dir / "cache").c_str(), nullptr)};
  GObjectPtr<WebKitWebContext> web_context{webkit_web_context_new_with_website_data_manager(manager.get())};
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(web_context.get()));

  void SetUp() override {
    // The container takes over the view's floating reference. From here the window owns the view,
    // and destroying the window is enough to let go of it.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
  }
  void TearDown() override {
    gtk_widget_destroy(window);
    std::filesystem::remove_all(data_dir);
  }

  void load(const char* html) {
    bool finished = false;
    // Connected before the load starts, so the finished event cannot be missed.
    const gulong handler =
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                           if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                         }),
                         &finished);
    webkit_web_view_load_html(view, html, page_origin);
    // The signal arrives only while the main loop turns, so the wait has to spin it instead of
    // blocking.
    ASSERT_TRUE(spin_until([&] { return finished; }));
    // The handler holds the address of a local variable and must not stay connected once this
    // method returns.
    g_signal_handler_disconnect(view, handler);
  }

  // The script's value as text, as the page sees it.
  std::string evaluate(const char* script) {
    // The optional tells an empty text from an answer that has not come yet.
    struct Result {
      std::optional<std::string> text;
    } result;
    webkit_web_view_evaluate_javascript(
        view, script, -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* async, gpointer data) {
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
          auto* out = static_cast<Result*>(data);
          // A failed script also fills in the text. That ends the wait, and the caller's
          // comparison then shows the message.
          if (value == nullptr) {
            out->text = std::string("error: ") + (error ? error->message : "?");
            if (error) g_error_free(error);
            return;
          }
          // Both the text and the value belong to the caller: GCharPtr frees the first, and the
          // unref below releases the second.
          GCharPtr text(jsc_value_to_string(value));
          out->text = text.get();
          g_object_unref(value);
        },
        &result);
    EXPECT_TRUE(spin_until([&] { return result.text.has_value(); }));
    return result.text.value_or("");
  }

  // The clean-up's own road: a worker waits while the main thread clears the view's data.
  std::expected<void, std::string> clear_from_worker(std::function<void(lifecycle::BrowsingDataDone)> clear) {
    const lifecycle::BrowsingDataAccess access{
        .run_on_main =
            [](std::function<void()> work) {
              // GLib carries one pointer, so the work moves to the heap. G_SOURCE_REMOVE limits it
              // to one run, and the last callback deletes it afterwards.
              g_main_context_invoke_full(
                  nullptr, G_PRIORITY_DEFAULT,
                  +[](gpointer data) {
                    (*static_cast<std::function<void()>*>(data))();
                    return G_SOURCE_REMOVE;
                  },
                  new std::function<void()>(std::move(work)),
                  +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
              return true;
            },
        .clear_main_web_view = std::move(clear),
    };
    // A default std::expected<void, ...> counts as success, so the optional is what keeps "never
    // answered" apart from "cleared".
    std::optional<std::expected<void, std::string>> outcome;
    std::atomic<bool> finished = false;
    std::thread worker([&] {
      outcome = lifecycle::clear_browsing_data(access);
      finished = true;
    });
    // The worker waits for work done on this thread, so joining before the loop has turned would
    // block both.
    const bool answered = spin_until([&] { return finished.load(); });
    worker.join();
    EXPECT_TRUE(answered);
    return outcome.value_or(std::unexpected(std::string("no outcome")));
  }
};

TEST_F(BrowsingDataWebView, DataThePageStoredIsGoneAfterTheClearing) {
  load("<script>localStorage.setItem('draft', 'unsent words'); sessionStorage.setItem('s', '1');</script>");
  // Makes sure the page really stored its text; without this, finding nothing later would prove
  // nothing.
  ASSERT_EQ(evaluate("localStorage.getItem('draft')"), "unsent words");

  const auto cleared = clear_from_worker(browsing_data_clearer(view));
  EXPECT_TRUE(cleared) << cleared.error();

  load("<p>again</p>");
  // getItem gives null for a missing key, and String turns that into the text compared here.
  EXPECT_EQ(evaluate("String(localStorage.getItem('draft'))"), "null");
}

TEST_F(BrowsingDataWebView, AViewNoLongerInItsWindowCountsAsAClosedWindow) {
  // This view is alive but was never put in a window. Taking the floating reference lets
  // GObjectPtr own it.
  GObjectPtr<WebKitWebView> loose(
      WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(web_context.get()))));
  const auto cleared = clear_from_worker(browsing_data_clearer(loose.get()));
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "本机窗口已关闭，缓存清理待重试");
}

TEST_F(BrowsingDataWebView, AClosedWindowsViewCountsAsAClosedWindow) {
  // Made while the view still lives, so the closed window has to be noticed when the clearer runs,
  // not when it is built.
  auto clear = browsing_data_clearer(view);
  gtk_widget_destroy(window);
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);  // for TearDown
  const auto cleared = clear_from_worker(std::move(clear));
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "本机窗口已关闭，缓存清理待重试");
}

}  // namespace
}  // namespace corvala::host

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Unlike gtk_init, this returns false without a display instead of ending the program, so the
  // hint can be printed. The status 1 keeps such a run from counting as a pass.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
