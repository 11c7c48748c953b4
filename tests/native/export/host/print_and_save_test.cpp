// The printing and save-dialog pieces of the host against the real GTK and WebKit. Runs under a
// virtual display: the main thread runs the GTK loop, the tests run on a worker, as commands do.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/commands/main_thread.h"
#include "export/print_result.h"
#include "export/save_export.h"
#include "platform/glib_ptr.h"
#include "platform/host/gtk_main_thread.h"
#include "platform/host/gtk_save_dialog.h"
#include "platform/host/print_dialog.h"
#include "platform/host/print_to_pdf.h"
#include "support/bytes.h"
#include "support/temp_directory.h"

namespace corvala::host {
namespace {

using namespace std::chrono_literals;
using test::bytes_of;
using test::read_file;
using test::TempDirectory;
using test::write_file;

constexpr const char* page_marker = "Corvala print check 7f3a";

// Every wait below ends on its event; this limit only stops a test that hangs.
constexpr auto hung = std::chrono::minutes(3);

// Looks until `done` holds; false when the test hung first.
bool wait_until(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + hung;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Runs the work on the main thread and waits for its value.
template <typename T>
T on_main(std::function<T()> work) {
  return app::call_on_main<T>(post_to_main, std::move(work)).value();
}

// The output of a command line, or nothing when it failed.
std::optional<std::string> run(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  std::array<char, 4096> buffer{};
  while (const auto read = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
  if (::pclose(pipe) != 0) return std::nullopt;
  return output;
}

// A window with a web view showing a small result page, for the life of the test program.
WebKitWebView* result_view() {
  static WebKitWebView* view = [] {
    return on_main<WebKitWebView*>([] {
      GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
      auto* web_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
      gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
      gtk_widget_show_all(window);
      return web_view;
    });
  }();
  return view;
}

void load_page(const std::string& html) {
  auto loaded = std::make_shared<std::promise<void>>();
  auto done = loaded->get_future();
  post_to_main([html, loaded] {
    auto* view = result_view();
    auto* holder = new std::shared_ptr<std::promise<void>>(loaded);
    g_signal_connect_data(
        view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
          if (event != WEBKIT_LOAD_FINISHED) return;
          (*static_cast<std::shared_ptr<std::promise<void>>*>(data))->set_value();
          g_signal_handlers_disconnect_matched(v, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
        }),
        holder, +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<std::promise<void>>*>(data); },
        GConnectFlags(0));
    webkit_web_view_load_html(view, html.c_str(), "about:blank");
  });
  ASSERT_EQ(done.wait_for(hung), std::future_status::ready);
}

// Waits for a visible top-level window of the named type and hands it to `act` on the main thread.
bool answer_dialog(const char* type_name, const std::function<void(GtkWidget*)>& act) {
  return wait_until([&] {
    return on_main<bool>([&] {
      GList* windows = gtk_window_list_toplevels();
      GtkWidget* found = nullptr;
      for (GList* item = windows; item != nullptr; item = item->next) {
        const GType type = g_type_from_name(type_name);  // registered on first use
        if (type != 0 && G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) &&
            gtk_widget_get_visible(GTK_WIDGET(item->data))) {
          found = GTK_WIDGET(item->data);
        }
      }
      g_list_free(windows);
      if (found != nullptr) act(found);
      return found != nullptr;
    });
  });
}

// Closes every dialog still open when a test ends, so that a failed test never leaves a worker
// waiting for a user. Declare it after the future that waits for the dialog.
struct CloseDialogsOnExit {
  ~CloseDialogsOnExit() {
    on_main<bool>([] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* item = windows; item != nullptr; item = item->next) {
        if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
          gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_CANCEL);
        }
      }
      g_list_free(windows);
      return true;
    });
  }
};

TEST(PrintToPdf, RendersTheShownPageIntoAPdfThatPopplerReads) {
  load_page(std::string("<html><body><h1>") + page_marker + "</h1>" +
            "<p>Long enough to be a page of its own.</p></body></html>");
  TempDirectory folder;
  const auto pdf = folder.path() / "selvane-pdf-0f8fad5b-d9cb-469f-a165-70867728950e.pdf";
  auto [sender, receiver] = exports::make_one_shot<bool>();

  ASSERT_TRUE(start_pdf_job(result_view(), pdf, std::move(sender)));

  ASSERT_EQ(receiver.receive_for(hung), std::optional<bool>(true));
  EXPECT_TRUE(read_file(pdf).value_or("").starts_with("%PDF-"));
  EXPECT_TRUE(run("pdfinfo '" + pdf.string() + "' >/dev/null 2>&1").has_value());
  const auto text = run("pdftotext '" + pdf.string() + "' - 2>/dev/null");
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find(page_marker), std::string::npos);
}

TEST(PrintToPdf, AJobThatCannotWriteItsFileReportsNo) {
  load_page("<html><body>unwritable</body></html>");
  TempDirectory folder;
  auto [sender, receiver] = exports::make_one_shot<bool>();

  ASSERT_TRUE(start_pdf_job(result_view(), folder.path() / "missing" / "out.pdf", std::move(sender)));

  EXPECT_EQ(receiver.receive_for(hung), std::optional<bool>(false));
}

TEST(PrintResultRoad, SavesTheShownPageAsAPdfThroughTheRealWebView) {
  load_page(std::string("<html><body><p>") + page_marker + "</p></body></html>");
  TempDirectory folder;
  const auto destination = folder.path() / "Selvane成果.pdf";
  const exports::PrintRoad road{
      .request_gate = [](const std::string&, const std::string&,
                         const std::optional<nlohmann::json>&) -> std::expected<backend::NativeResponse, std::string> {
        return backend::NativeResponse{.status = 200, .contentType = "text/plain", .bytes = "成果正文"};
      },
      .lifecycle_hold = [] { return false; },
      .request_print_dialog = [] { return false; },
      .current_address = [] { return std::optional<std::string>("corvala://localhost/results/1"); },
      .choose_save_location =
          [&](const exports::SaveDialogOptions&) {
            return std::expected<std::optional<std::string>, std::string>(destination.string());
          },
      .start_pdf_job =
          [](std::filesystem::path path, exports::CompletionSender sender) {
            return start_pdf_job(result_view(), std::move(path), std::move(sender));
          },
      .install_data_dir = folder.path() / "data",
  };

  EXPECT_EQ(exports::native_print_result(road, "0f8fad5b-d9cb-469f-a165-70867728950e", exports::PrintWith::pdf_file),
            "saved");

  const auto text = run("pdftotext '" + destination.string() + "' - 2>/dev/null");
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find(page_marker), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "data" / "corvala-exports"));
}

TEST(SaveDialog, AnExportIsSavedWhereTheUserChoseInTheRealDialog) {
  TempDirectory folder;
  auto saving = std::async(std::launch::async, [] {
    return exports::native_save_file("txt", bytes_of("exported text"), std::nullopt, &choose_save_location);
  });
  CloseDialogsOnExit close_dialogs;

  std::string offered_name;
  std::string filter_name;
  ASSERT_TRUE(answer_dialog("GtkFileChooserDialog", [&](GtkWidget* dialog) {
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    GCharPtr name(gtk_file_chooser_get_current_name(chooser));
    offered_name = name ? name.get() : "";
    if (GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser)) filter_name = gtk_file_filter_get_name(filter);
    gtk_file_chooser_set_current_folder(chooser, folder.path().c_str());
  }));
  // The chooser changes folder asynchronously: accepted once it shows the folder.
  bool accepted = false;
  ASSERT_TRUE(wait_until([&] {
    return answer_dialog("GtkFileChooserDialog",
                         [&](GtkWidget* dialog) {
                           GCharPtr shown(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog)));
                           if (!shown || folder.path() != shown.get()) return;
                           gtk_button_clicked(
                               GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT)));
                           accepted = true;
                         }) &&
           accepted;
  }));

  ASSERT_EQ(saving.wait_for(hung), std::future_status::ready);
  EXPECT_EQ(saving.get(), true);
  EXPECT_EQ(offered_name, "我的成果.txt");
  EXPECT_EQ(filter_name, "成果文件");
  EXPECT_EQ(read_file(folder.path() / "我的成果.txt"), "exported text");
}

TEST(SaveDialog, ClosingTheRealDialogAnswersCancelled) {
  auto choosing = std::async(std::launch::async, [] {
    return choose_save_location(
        {.default_name = "Selvane成果.pdf", .filter_name = "PDF 文档", .filter_extension = "pdf"});
  });
  CloseDialogsOnExit close_dialogs;

  ASSERT_TRUE(answer_dialog("GtkFileChooserDialog",
                            [](GtkWidget* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); }));

  ASSERT_EQ(choosing.wait_for(hung), std::future_status::ready);
  const auto chosen = choosing.get();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_FALSE(chosen->has_value());
}

TEST(SaveDialog, RefusesToWaitOnTheMainThread) {
  using Chosen = std::expected<std::optional<std::string>, std::string>;
  const auto chosen = on_main<Chosen>([] { return choose_save_location({}); });
  EXPECT_FALSE(chosen.has_value());
}

TEST(PrintDialog, TheRequestOpensGtksPrintDialogForThePage) {
  load_page("<html><body>to the printer</body></html>");
  ASSERT_TRUE(request_print_dialog(result_view()));
  CloseDialogsOnExit close_dialogs;
  EXPECT_TRUE(answer_dialog("GtkPrintUnixDialog",
                            [](GtkWidget* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); }));
}

// A page that counts in its title the "afterprint" events it hears.
constexpr const char* after_print_counter =
    "<html><body><p>to the printer</p><script>let heard = 0;"
    "addEventListener('afterprint', () => { document.title = 'afterprint ' + ++heard; });</script></body></html>";

std::string page_title() {
  return on_main<std::string>([] {
    const char* title = webkit_web_view_get_title(result_view());
    return std::string(title != nullptr ? title : "");
  });
}

// The page has heard its first "afterprint".
bool heard_afterprint() {
  return wait_until([] { return page_title().starts_with("afterprint "); });
}

// What a script gives, as text, run in the page behind everything sent to the page before it: a
// round trip through the page.
std::string page_value(const std::string& script) {
  using Answer = std::promise<std::string>;
  auto answer = std::make_shared<Answer>();
  auto value = answer->get_future();
  post_to_main([script, answer] {
    webkit_web_view_evaluate_javascript(
        result_view(), script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          const std::unique_ptr<std::shared_ptr<Answer>> answer(static_cast<std::shared_ptr<Answer>*>(data));
          GError* error = nullptr;
          GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
          if (!value) {
            (*answer)->set_value(std::string("error: ") + error->message);
            g_error_free(error);
            return;
          }
          GCharPtr text(jsc_value_to_string(value.get()));
          (*answer)->set_value(text.get());
        },
        new std::shared_ptr<Answer>(answer));
  });
  if (value.wait_for(hung) != std::future_status::ready) return "no answer";
  return value.get();
}

bool respond_to_print_dialog(GtkResponseType response) {
  return answer_dialog("GtkPrintUnixDialog",
                       [response](GtkWidget* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), response); });
}

GObjectPtr<GtkPrintSettings> file_printer_settings(const std::filesystem::path& pdf) {
  GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  GCharPtr uri(g_filename_to_uri(pdf.c_str(), nullptr, nullptr));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  return settings;
}

// Points the open dialog at the file printer and waits until it has taken it: the dialog finds its
// printers a while after it opens.
bool choose_file_printer(const std::filesystem::path& pdf) {
  const bool set = answer_dialog("GtkPrintUnixDialog", [&](GtkWidget* dialog) {
    g_object_set(dialog, "print-settings", file_printer_settings(pdf).get(), nullptr);
  });
  return set && wait_until([&] {
           std::string chosen;
           answer_dialog("GtkPrintUnixDialog", [&](GtkWidget* dialog) {
             GObject* printer = nullptr;
             g_object_get(dialog, "selected-printer", &printer, nullptr);
             GObjectPtr<GObject> held(printer);
             gchar* name = nullptr;
             if (printer != nullptr) g_object_get(printer, "name", &name, nullptr);
             GCharPtr owned(name);
             chosen = owned ? owned.get() : "";
           });
           return chosen == g_dgettext("gtk30", "Print to File");
         });
}

// A PDF the print job has finished writing: its file ends with the trailer's end mark.
bool pdf_written(const std::filesystem::path& pdf) {
  const std::string text = read_file(pdf).value_or("");
  return text.starts_with("%PDF-") && text.find("%%EOF") != std::string::npos;
}

TEST(PrintDialog, ThePageHearsAfterprintOnceWhenThePrintHasEnded) {
  TempDirectory folder;
  const auto pdf = folder.path() / "printed.pdf";
  struct Ending {
    const char* name;
    std::function<bool()> answer;
    std::function<bool()> ended;  // the print is over: nothing more is sent to the page for it
  };
  const Ending endings[] = {
      {"closed without printing", [] { return respond_to_print_dialog(GTK_RESPONSE_CANCEL); }, [] { return true; }},
      {"printed to a file", [&] { return choose_file_printer(pdf) && respond_to_print_dialog(GTK_RESPONSE_OK); },
       [&] { return wait_until([&] { return pdf_written(pdf); }); }},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    load_page(after_print_counter);
    // Ready once the dialog has closed and the host has sent the page what it sends then.
    auto printing = std::async(std::launch::async, [] {
      return on_main<bool>([] {
        open_print_dialog(result_view());
        return true;
      });
    });
    CloseDialogsOnExit close_dialogs;
    ASSERT_TRUE(ending.answer());
    ASSERT_EQ(printing.wait_for(hung), std::future_status::ready);
    ASSERT_TRUE(ending.ended());

    ASSERT_TRUE(heard_afterprint());
    EXPECT_EQ(page_value("heard"), "1") << "a second event comes before a later round trip through the page";
  }
}

}  // namespace
}  // namespace corvala::host

// GLib's start-up allocations, fontconfig's caches and the JavaScript context in which WebKit keeps
// the values of scripts run in the page live for the process, and the print dialog's printer backends
// leave libdbus's half-open system-bus connection behind when there is no system bus; leaks of our own
// objects are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libdbus-1.so\nleak:libjavascriptcoregtk-4.1.so\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The in-process dialogs, not a desktop portal, so the test can answer them.
  g_setenv("GTK_USE_PORTAL", "0", TRUE);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 1;
  }
  corvala::host::mark_main_thread();
  int result = 1;
  std::thread tests([&] {
    result = RUN_ALL_TESTS();
    corvala::host::post_to_main([] { gtk_main_quit(); });
  });
  gtk_main();
  tests.join();
  return result;
}
