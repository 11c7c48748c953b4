#pragma once
// Work handed to the main thread, where every GTK, WebKit and JavaScriptCore object lives.

#include <functional>

namespace corvala::host {

// Records the calling thread as the main thread; called once, before the event loop starts.
void mark_main_thread();
bool on_main_thread();

// Runs the work on the main thread: at once when called there, otherwise from the event loop. Once
// the event loop has ended, work is destroyed without running (so whoever waits on it is released).
void post_to_main(std::function<void()> work);

// Called by the host when its event loop has ended: destroys the work still waiting.
void end_main_thread_work();

}  // namespace corvala::host
