#pragma once
// The gateway's reads of a reply's text, shown to a test as each one begins, on the thread that reads.
// The suite's link wraps the readers (tests/native/CMakeLists.txt), so the gateway under test is the
// one the application runs; without a watcher the wrapped readers only read.

#include <functional>
#include <string_view>

namespace corvala::backend::gateway_test {

class WatchedReplyReads {
 public:
  using Watcher = std::function<void(std::string_view text)>;

  // `watcher` sees the text of every read from now until this object goes.
  explicit WatchedReplyReads(Watcher watcher);
  ~WatchedReplyReads();
  WatchedReplyReads(const WatchedReplyReads&) = delete;
  WatchedReplyReads& operator=(const WatchedReplyReads&) = delete;
};

}  // namespace corvala::backend::gateway_test
