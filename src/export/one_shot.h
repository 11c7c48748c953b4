#pragma once
// A one-shot channel: one value from one sender to one receiver, across threads.
// Either end may go away first. A sender dropped without sending closes the channel, so the
// receiver stops waiting; a send to a receiver that is gone fails, so the sender knows nobody
// will use what it offers.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace corvala::exports {

template <class T>
class OneShotSender;
template <class T>
class OneShotReceiver;
template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot();

namespace one_shot_detail {

template <class T>
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<T> value;
  bool sender_open = true;
  bool receiver_open = true;
};

}  // namespace one_shot_detail

template <class T>
class OneShotSender {
 public:
  OneShotSender() = default;
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  ~OneShotSender() { close(); }

  // False when the receiver is gone (or this sender was used already); the value is then dropped.
  bool send(T value) {
    if (!state_) return false;
    const auto state = std::move(state_);
    std::lock_guard lock(state->mutex);
    state->sender_open = false;
    if (!state->receiver_open) {
      state->changed.notify_all();
      return false;
    }
    state->value = std::move(value);
    state->changed.notify_all();
    return true;
  }

 private:
  friend std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot<T>();
  explicit OneShotSender(std::shared_ptr<one_shot_detail::State<T>> state) : state_(std::move(state)) {}

  void close() {
    if (!state_) return;
    const auto state = std::move(state_);
    std::lock_guard lock(state->mutex);
    state->sender_open = false;
    state->changed.notify_all();
  }

  std::shared_ptr<one_shot_detail::State<T>> state_;
};

template <class T>
class OneShotReceiver {
 public:
  OneShotReceiver() = default;
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  ~OneShotReceiver() { close(); }

  // Waits for the value; nothing when the sender went away without sending.
  std::optional<T> receive() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->value.has_value() || !state_->sender_open; });
    return std::move(state_->value);
  }

  // As receive, but gives up after `limit`.
  std::optional<T> receive_for(std::chrono::steady_clock::duration limit) {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, limit, [&] { return state_->value.has_value() || !state_->sender_open; });
    return std::move(state_->value);
  }

 private:
  friend std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot<T>();
  explicit OneShotReceiver(std::shared_ptr<one_shot_detail::State<T>> state) : state_(std::move(state)) {}

  void close() {
    if (!state_) return;
    const auto state = std::move(state_);
    std::lock_guard lock(state->mutex);
    state->receiver_open = false;
  }

  std::shared_ptr<one_shot_detail::State<T>> state_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot() {
  auto state = std::make_shared<one_shot_detail::State<T>>();
  return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace corvala::exports
