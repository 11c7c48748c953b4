#pragma once
// Printing the page the web view shows into a PDF file through GTK's print-to-file printer, without
// any dialog.

#include <filesystem>

#include <webkit2/webkit2.h>

#include "export/pdf_job.h"

namespace corvala::host {

// Main thread: starts rendering the shown page into a PDF file at `path` and returns at once. The
// outcome reaches `sender` once, when the print operation has finished or failed; a job that cannot
// start answers no at once.
void print_page_to_pdf(WebKitWebView* view, const std::filesystem::path& path, exports::CompletionSender sender);

// Any thread: hands print_page_to_pdf to the main thread. True once it is queued; a job dropped
// unrun (the event loop has ended) drops its sender, which closes the channel.
bool start_pdf_job(WebKitWebView* view, std::filesystem::path path, exports::CompletionSender sender);

}  // namespace corvala::host
