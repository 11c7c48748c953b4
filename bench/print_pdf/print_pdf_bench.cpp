// Time to turn a long result page (76 printed pages) into a PDF in a cold process: this
// program started anew, loading the page and printing it through our print-to-PDF road in
// WebKitGTK, against a new `chromium --headless --print-to-pdf` process on the same HTML. The two
// alternate run by run (and which goes first alternates too), write into a private temporary
// folder, and must print the same number of pages, or the comparison is refused.
// Run under a display: xvfb-run -a build/bench/bench_print_pdf [runs]

#include <fcntl.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "export/one_shot.h"
#include "platform/host/gtk_main_thread.h"
#include "platform/host/print_to_pdf.h"

// Works as both the judge and one of the contestants. Without the flag, main leads to compare,
// which writes the test page, starts this same executable with the flag and chromium in turn, and
// times each child from spawn to exit. With the flag, print_one keeps the GTK loop on the main
// thread while a second thread waits for the page to load and the PDF to be written. The child
// reports back through its exit code and the PDF it leaves, which compare counts and then deletes.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace host = corvala::host;
namespace exports = corvala::exports;

constexpr const char* print_one_flag = "--print-one";

// WebKitGTK prints larger than Chromium (about 1.4 times the pages of the same flowing text), so
// every section starts a page of its own and fits on it in both: the same 76 pages on both sides.
std::string long_result_page() {
  // The first page holds just the h1, because even the first h2 forces a break; with 75 sections
  // that makes 1 + 75 = 76 pages. A section that overflowed its page on one side would make the
  // two counts differ.
  std::string html =
      "<!doctype html><html><head><meta charset=utf-8><style>@page{size:A4;margin:15mm}"
      "body{font:14px sans-serif;margin:0}h2{break-before:page;margin-top:1.5em}</style></head><body>"
      "<h1>成果 Result</h1>";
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

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the two middle
// values: 10, 20, 30, 40 gives (20 + 30) / 2 = 25. The list must not be empty, which compare
// ensures by running at least once.
double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const auto middle = samples.size() / 2;
  return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// Gives 0 when the shell pipeline cannot start or prints no number, for example because pdfinfo is
// not installed. The caller treats 0 as no usable count.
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

// ---- the cold WebKit side: this program with --print-one <page> <pdf>

WebKitWebView* load_in_view(const std::filesystem::path& page) {
  // The promise is shared because both this waiting thread and the callbacks on the main thread
  // need it. Call this from a thread other than the main one: the posted work needs the GTK loop,
  // and waiting for it on that loop's own thread would block for good.
  auto loaded = std::make_shared<std::promise<WebKitWebView*>>();
  auto view_ready = loaded->get_future();
  host::post_to_main([page, loaded] {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 800);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    // Signal data is a plain pointer, so the shared pointer itself goes on the heap, where it
    // outlives the posted lambda and keeps the promise alive until the load ends.
    auto* holder = new std::shared_ptr<std::promise<WebKitWebView*>>(loaded);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                       auto* promise = static_cast<std::shared_ptr<std::promise<WebKitWebView*>>*>(data);
                       // Earlier load events are passed over. The emptied pointer marks a promise
                       // already kept, since a second set_value on the same promise would throw.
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

int print_one(int argc, char** argv, const std::filesystem::path& page, const std::filesystem::path& pdf) {
  // Unlike gtk_init, this returns false without a display instead of ending the process, so the
  // run can end with a hint and a failure code.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 1;
  }
  host::mark_main_thread();
  bool printed = false;
  // The job needs a thread of its own because it blocks twice, on the load and on the print
  // result, while gtk_main must keep serving both.
  std::thread job([&] {
    WebKitWebView* view = load_in_view(page);
    auto [sender, receiver] = exports::make_one_shot<bool>();
    host::start_pdf_job(view, pdf, std::move(sender));
    // An explicit false and an empty result both leave the flag false, so just a reported success
    // makes the exit code 0.
    printed = receiver.receive() == std::optional<bool>(true);
    // Posted rather than called here, because gtk_main_quit has to act on the loop of the main
    // thread. It comes after the result is stored, and the join below makes that result visible
    // before it is read.
    host::post_to_main([] { gtk_main_quit(); });
  });
  gtk_main();
  job.join();
  return printed ? 0 : 1;
}

// ---- the comparison

// Starts `arguments` without a shell and waits for it; the wall time in ms, or -1 when it failed.
double timed_run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow the strings in the argument list, which must stay alive until the spawn.
  // The cast is there because posix_spawnp takes non-const pointers; the list must also end in a
  // null pointer.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The clock starts right before the spawn and is read right after the wait, so process start,
  // page load, printing and exit all count.
  const auto start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  // Released before the result is checked, so the failed spawn gives the memory back too.
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // A child ended by a signal or with a nonzero code gives -1, so a failed run never enters the
  // median as a fast one.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

struct Side {
  const char* name;
  std::vector<double> times;
  int pages = 0;
};

int compare(const std::filesystem::path& self, int runs) {
  // mkdtemp overwrites the six X characters in place, so the path has to be a writable string;
  // afterwards it holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "corvala-print-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "no private temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::filesystem::path folder = pattern;
  const auto page = folder / "result.html";
  // The temporary stream is flushed and closed at the end of this statement, so the whole page is
  // on disk before the first child opens it.
  std::ofstream(page) << long_result_page();

  Side webkit{"WebKitGTK print-to-PDF (cold process)", {}, 0};
  Side chromium{"chromium --headless --print-to-pdf (cold process)", {}, 0};
  auto run_webkit = [&](int run) {
    const auto pdf = folder / ("webkit-" + std::to_string(run) + ".pdf");
    return std::pair{timed_run({self.string(), print_one_flag, page.string(), pdf.string()}), pdf};
  };
  auto run_chromium = [&](int run) {
    const auto pdf = folder / ("chromium-" + std::to_string(run) + ".pdf");
    return std::pair{
        timed_run({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--no-first-run", "--no-pdf-header-footer",
                   "--print-to-pdf=" + pdf.string(), "file://" + page.string()}),
        pdf};
  };
  int status = 0;
  for (int run = 0; run < runs && status == 0; ++run) {
    for (int turn = 0; turn < 2; ++turn) {
      // Run 0 gives WebKit then chromium, run 1 chromium then WebKit, and so on, so neither side
      // keeps the advantage of going second on warm file caches.
      const bool webkit_turn = (run + turn) % 2 == 0;
      auto& side = webkit_turn ? webkit : chromium;
      const auto [elapsed, pdf] = webkit_turn ? run_webkit(run) : run_chromium(run);
      if (elapsed < 0) {
        std::fprintf(stderr, "%s failed\n", side.name);
        status = 1;
        // Leaves the inner loop; the nonzero status then stops the outer one, and the folder is
        // still removed below.
        break;
      }
      side.times.push_back(elapsed);
      // Counting happens after the timing and overwrites the former value, so the count compared
      // at the end is that of each side's last run.
      side.pages = pdf_pages(pdf);
      std::filesystem::remove(pdf);
    }
  }
  std::filesystem::remove_all(folder);
  if (status != 0) return status;

  std::printf("runs %d, alternating, each a new process\n", runs);
  for (const auto* side : {&webkit, &chromium}) {
    std::printf("%s: median %.0f ms, %d pages\n", side->name, median_ms(side->times), side->pages);
  }
  // Two zeros would be equal, so the zero test is needed to refuse a comparison where no page
  // could be counted.
  if (webkit.pages != chromium.pages || webkit.pages == 0) {
    std::fprintf(stderr, "the page counts differ (%d against %d): the times do not compare\n", webkit.pages,
                 chromium.pages);
    return 1;
  }
  // Above 1 means WebKit took longer: 900 ms against 600 ms prints 1.50.
  std::printf("ratio WebKit / chromium: %.2f\n", median_ms(webkit.times) / median_ms(chromium.times));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The child form needs exactly the flag, the page and the PDF path. Any other call is a
  // comparison, where a first argument that is not a number reads as 0 and is raised to 1 run.
  if (argc == 4 && std::strcmp(argv[1], print_one_flag) == 0) return print_one(argc, argv, argv[2], argv[3]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  // The link gives the full path of the running program, so the child is this very executable
  // whatever the working folder or PATH.
  return compare(std::filesystem::read_symlink("/proc/self/exe"), runs);
}
