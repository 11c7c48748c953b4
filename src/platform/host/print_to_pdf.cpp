#include "platform/host/print_to_pdf.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "platform/glib_ptr.h"
#include "platform/host/gtk_main_thread.h"

namespace corvala::host {
namespace {

// What the print operation's signals share; freed with the operation.
struct PdfJob {
  std::shared_ptr<exports::CompletionSlot> slot;
  std::filesystem::path path;
};

void on_failed(WebKitPrintOperation*, GError*, gpointer data) {
  auto* job = static_cast<PdfJob*>(data);
  exports::on_pdf_printed(*job->slot, job->path, exports::Rendering::failed);
}

// Emitted after "failed" too; the slot then has nothing left to send.
void on_finished(WebKitPrintOperation* operation, gpointer data) {
  auto* job = static_cast<PdfJob*>(data);
  exports::on_pdf_printed(*job->slot, job->path, exports::Rendering::succeeded);
  g_object_unref(operation);  // the reference taken when printing started
}

void free_job(gpointer data, GClosure*) { delete static_cast<PdfJob*>(data); }

// GTK's print-to-file printer carries a translated name: find it under the name GTK itself uses.
const char* print_to_file_printer() { return g_dgettext("gtk30", "Print to File"); }

}  // namespace

void print_page_to_pdf(WebKitWebView* view, const std::filesystem::path& path, exports::CompletionSender sender) {
  auto slot = std::make_shared<exports::CompletionSlot>(std::move(sender));
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) {
    exports::on_pdf_printed(*slot, path, exports::Rendering::failed);
    return;
  }

  // Only the printer, the format and the file are set: page layout keeps WebKit's defaults, which
  // print no header or footer.
  GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), print_to_file_printer());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());

  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(operation, settings.get());
  auto* job = new PdfJob{std::move(slot), path};
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), job);
  g_signal_connect_data(operation, "finished", G_CALLBACK(on_finished), job, free_job, GConnectFlags(0));
  webkit_print_operation_print(operation);
}

bool start_pdf_job(WebKitWebView* view, std::filesystem::path path, exports::CompletionSender sender) {
  // The sender lives in a shared holder so that the posted work stays copyable.
  auto pending = std::make_shared<exports::CompletionSender>(std::move(sender));
  post_to_main([view, path = std::move(path), pending] { print_page_to_pdf(view, path, std::move(*pending)); });
  return true;
}

}  // namespace corvala::host
