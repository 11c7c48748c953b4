// Time to turn a long result page (about 50 printed pages) into a PDF: our print-to-PDF road in
// WebKitGTK against Chromium's own `--headless --print-to-pdf` of the same HTML.
// Run under a display: xvfb-run -a build/bench/bench_print_pdf [runs]

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "export/one_shot.h"
#include "platform/host/gtk_main_thread.h"
#include "platform/host/print_to_pdf.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace host = corvala::host;
namespace exports = corvala::exports;

std::string long_result_page() {
  std::string html =
      "<!doctype html><html><head><meta charset=utf-8><style>body{font:14px sans-serif;margin:2em}"
      "h2{margin-top:1.5em}</style></head><body><h1>成果 Result</h1>";
  for (int section = 1; section <= 75; ++section) {
    html += "<h2>Section " + std::to_string(section) + "</h2>";
    for (int paragraph = 0; paragraph < 9; ++paragraph) {
      html += "<p>第" + std::to_string(section) +
              "节：短视频脚本的开场、冲突与转化。"
              "The opening hook, the conflict and the call to action of a short video script, "
              "written out in full so that each section fills a good part of a printed page.</p>";
    }
  }
  return html + "</body></html>";
}

double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

int pdf_pages(const std::filesystem::path& pdf) {
  const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null | awk '/^Pages:/{print $2}'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  int pages = 0;
  if (pipe != nullptr) {
    if (std::fscanf(pipe, "%d", &pages) != 1) pages = 0;
    ::pclose(pipe);
  }
  return pages;
}

WebKitWebView* load_in_view(const std::filesystem::path& page) {
  auto loaded = std::make_shared<std::promise<WebKitWebView*>>();
  auto view_ready = loaded->get_future();
  host::post_to_main([page, loaded] {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 800);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    auto* holder = new std::shared_ptr<std::promise<WebKitWebView*>>(loaded);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                       auto* promise = static_cast<std::shared_ptr<std::promise<WebKitWebView*>>*>(data);
                       if (event != WEBKIT_LOAD_FINISHED || !*promise) return;
                       (*promise)->set_value(v);
                       promise->reset();
                     }),
                     holder);
    const std::string uri = "file://" + page.string();
    webkit_web_view_load_uri(view, uri.c_str());
  });
  return view_ready.get();
}

int run_benchmark(int runs) {
  const auto folder = std::filesystem::temp_directory_path() / "corvala-print-bench";
  std::filesystem::create_directories(folder);
  const auto page = folder / "result.html";
  std::ofstream(page) << long_result_page();
  const auto tiny = folder / "tiny.html";
  std::ofstream(tiny) << "<!doctype html><p>x</p>";

  WebKitWebView* view = load_in_view(page);
  std::vector<double> webkit;
  int webkit_pages = 0;
  for (int run = 0; run < runs; ++run) {
    const auto pdf = folder / ("webkit-" + std::to_string(run) + ".pdf");
    auto [sender, receiver] = exports::make_one_shot<bool>();
    const auto start = Clock::now();
    host::start_pdf_job(view, pdf, std::move(sender));
    if (receiver.receive() != std::optional<bool>(true)) {
      std::fprintf(stderr, "WebKit print-to-PDF failed\n");
      return 1;
    }
    webkit.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    webkit_pages = pdf_pages(pdf);
  }

  // Chromium is a whole browser start per PDF; its start on a one-line page is measured too, so the
  // rendering share can be told apart.
  auto chromium = [&](const std::filesystem::path& html, const std::filesystem::path& pdf) {
    const std::string command =
        "chromium --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update "
        "--disable-sync --no-first-run --no-pdf-header-footer --print-to-pdf='" +
        pdf.string() + "' 'file://" + html.string() + "' >/dev/null 2>&1";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return status == 0 ? elapsed : -1.0;
  };
  std::vector<double> chromium_long;
  std::vector<double> chromium_tiny;
  int chromium_pages = 0;
  for (int run = 0; run < runs; ++run) {
    const auto pdf = folder / ("chromium-" + std::to_string(run) + ".pdf");
    const double long_ms = chromium(page, pdf);
    const double tiny_ms = chromium(tiny, folder / "chromium-tiny.pdf");
    if (long_ms < 0 || tiny_ms < 0) {
      std::fprintf(stderr, "chromium --print-to-pdf failed\n");
      return 1;
    }
    chromium_long.push_back(long_ms);
    chromium_tiny.push_back(tiny_ms);
    chromium_pages = pdf_pages(pdf);
  }

  const double ours = median_ms(webkit);
  const double theirs = median_ms(chromium_long);
  const double theirs_render = theirs - median_ms(chromium_tiny);
  std::printf("runs %d\n", runs);
  std::printf("WebKitGTK print-to-PDF (page loaded): median %.0f ms, %d pages\n", ours, webkit_pages);
  std::printf("chromium --headless --print-to-pdf: median %.0f ms (one-line page %.0f ms), %d pages\n", theirs,
              median_ms(chromium_tiny), chromium_pages);
  std::printf("ratio WebKit / chromium whole run: %.2f\n", ours / theirs);
  std::printf("ratio WebKit / chromium minus its start: %.2f\n", ours / theirs_render);
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 1;
  }
  host::mark_main_thread();
  int result = 1;
  std::thread bench([&] {
    result = run_benchmark(runs);
    host::post_to_main([] { gtk_main_quit(); });
  });
  gtk_main();
  bench.join();
  return result;
}
