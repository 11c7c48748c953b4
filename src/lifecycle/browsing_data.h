#pragma once
// Clearing the web view's browsing data from a worker: the work runs on the main thread, which owns
// the web view, and the worker waits for its outcome for a limited time.

#include <chrono>
#include <expected>
#include <functional>
#include <string>

namespace corvala::lifecycle {

inline constexpr const char* window_closed_text = "本机窗口已关闭，缓存清理待重试";
inline constexpr const char* clearing_not_started_text = "本机网页缓存清理未能启动";
inline constexpr const char* clearing_unconfirmed_text = "本机网页缓存尚未确认清理完成";

enum class BrowsingDataOutcome { cleared, failed, window_closed };

using BrowsingDataDone = std::function<void(BrowsingDataOutcome)>;

struct BrowsingDataAccess {
  // Any thread: hands the work to the main thread; false when it cannot be handed over. Work that the
  // main loop drops unrun is destroyed, never kept.
  std::function<bool(std::function<void()>)> run_on_main;
  // Main thread: starts clearing every kind of browsing data of the web view of the window "main" and
  // reports once through `done` (window_closed when no such window shows its web view). Never waits.
  std::function<void(BrowsingDataDone done)> clear_main_web_view;
  // How long the worker waits for the outcome.
  std::chrono::milliseconds limit{30'000};
};

// Blocks the calling worker (never the main thread) until the outcome arrives or the limit passes.
std::expected<void, std::string> clear_browsing_data(const BrowsingDataAccess& access);

}  // namespace corvala::lifecycle
