#include "watched_reply_reads.h"

#include "backend/ending_members.h"

#include <mutex>

namespace corvala::backend::gateway_test {
namespace {

std::mutex watcher_lock;
WatchedReplyReads::Watcher current_watcher;

void show(std::string_view text) {
  WatchedReplyReads::Watcher watcher;
  {
    std::lock_guard lock(watcher_lock);
    watcher = current_watcher;
  }
  if (watcher) watcher(text);
}

}  // namespace

WatchedReplyReads::WatchedReplyReads(Watcher watcher) {
  std::lock_guard lock(watcher_lock);
  current_watcher = std::move(watcher);
}

WatchedReplyReads::~WatchedReplyReads() {
  std::lock_guard lock(watcher_lock);
  current_watcher = nullptr;
}

}  // namespace corvala::backend::gateway_test

// The linker sends every call of a wrapped reader to its `__wrap_` name and keeps the reader itself
// under its `__real_` name.
namespace corvala::backend {

EndingMembers real_read_ending_members(std::string_view body) asm(
    "__real__ZN7corvala7backend19read_ending_membersESt17basic_string_viewIcSt11char_traitsIcEE");
EndingMembers watched_read_ending_members(std::string_view body) asm(
    "__wrap__ZN7corvala7backend19read_ending_membersESt17basic_string_viewIcSt11char_traitsIcEE");
bool real_reply_nests_too_deep(std::string_view body) asm(
    "__real__ZN7corvala7backend20reply_nests_too_deepESt17basic_string_viewIcSt11char_traitsIcEE");
bool watched_reply_nests_too_deep(std::string_view body) asm(
    "__wrap__ZN7corvala7backend20reply_nests_too_deepESt17basic_string_viewIcSt11char_traitsIcEE");

EndingMembers watched_read_ending_members(std::string_view body) {
  gateway_test::show(body);
  return real_read_ending_members(body);
}

bool watched_reply_nests_too_deep(std::string_view body) {
  gateway_test::show(body);
  return real_reply_nests_too_deep(body);
}

}  // namespace corvala::backend
