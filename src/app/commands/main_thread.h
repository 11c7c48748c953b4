#pragma once
// Work that a worker thread hands to the main thread and waits for.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

namespace corvala::app {

using PostToMain = std::function<void(std::function<void()>)>;

// Runs `work` on the main thread and waits for its value. Nothing when the main thread dropped the work
// without running it (the main loop has ended). Never call it from the main thread.
template <typename T>
std::optional<T> call_on_main(const PostToMain& post, std::function<T()> work) {
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> future = promise->get_future();
  // The promise is owned by the posted function alone: dropping the function unrun breaks it.
  post([promise = std::move(promise), work = std::move(work)]() mutable {
    promise->set_value(work());
    promise.reset();
  });
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

}  // namespace corvala::app
