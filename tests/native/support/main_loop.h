#pragma once
// Runs the default GLib main context until a condition holds, for tests of GTK and WebKit pieces.

#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace corvala::test {

// False when `limit` passed first: a ceiling that only stops a test that hangs.
inline bool spin_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::minutes(1)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace corvala::test
