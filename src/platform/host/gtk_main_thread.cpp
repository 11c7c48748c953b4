#include "platform/host/gtk_main_thread.h"

#include <glib.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace corvala::host {
namespace {

std::atomic<std::thread::id> main_thread_id;

// Sources attached but not yet run, so that the end of the loop can destroy them.
std::mutex pending_mutex;
std::unordered_set<GSource*> pending_sources;
bool loop_ended = false;

struct PostedWork {
  std::function<void()> work;
  GSource* source;
};

gboolean run_work(gpointer data) {
  auto& posted = *static_cast<PostedWork*>(data);
  {
    std::lock_guard lock(pending_mutex);
    pending_sources.erase(posted.source);
  }
  posted.work();
  return G_SOURCE_REMOVE;
}

void free_work(gpointer data) { delete static_cast<PostedWork*>(data); }

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id.load(); }

void post_to_main(std::function<void()> work) {
  if (on_main_thread()) {
    bool ended;
    {
      std::lock_guard lock(pending_mutex);
      ended = loop_ended;
    }
    if (!ended) work();
    return;
  }
  // An idle source on the loop's context rather than g_main_context_invoke_full: the latter runs the
  // work on the calling thread whenever the context happens to be free (before the loop starts or
  // after it ends), and these objects must only be touched on the main thread.
  std::unique_lock lock(pending_mutex);
  if (loop_ended) {
    lock.unlock();
    return;  // `work` is destroyed here, off the lock
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_work, new PostedWork{std::move(work), source}, free_work);
  pending_sources.insert(source);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void end_main_thread_work() {
  std::vector<GSource*> waiting;
  {
    std::lock_guard lock(pending_mutex);
    loop_ended = true;
    waiting.assign(pending_sources.begin(), pending_sources.end());
    pending_sources.clear();
  }
  // Destroying a source frees its work; the context still holds each source, so the pointers are valid.
  for (GSource* source : waiting) g_source_destroy(source);
}

}  // namespace corvala::host
