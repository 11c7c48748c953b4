#pragma once
// A text that holds a secret (a stored record, a session cookie, a password-carrying body) from where it
// enters the process to where it leaves it. Its whole buffer is zeroed before the memory goes back: on
// destruction, on reassignment and when it grows. It is moved, never copied by accident: `clone` copies on
// purpose, and `view` lends the bytes without copying them.

#include "common/secure_zero.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace corvala::common {

template <typename Allocator = std::allocator<char>>
class BasicSecretText {
  using Traits = std::allocator_traits<Allocator>;

 public:
  BasicSecretText() noexcept(noexcept(Allocator())) = default;
  // Made from any text (copying into it is the safe direction); it never turns back into a std::string.
  template <typename Text>
  requires std::convertible_to<const Text&, std::string_view> BasicSecretText(const Text& text,
                                                                              const Allocator& allocator = Allocator())
      : allocator_(allocator) {
    append(std::string_view(text));
  }
  BasicSecretText(BasicSecretText&& other) noexcept
      : allocator_(std::move(other.allocator_)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  BasicSecretText& operator=(BasicSecretText&& other) noexcept {
    if (this != &other) {
      release();
      allocator_ = std::move(other.allocator_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  BasicSecretText(const BasicSecretText&) = delete;
  BasicSecretText& operator=(const BasicSecretText&) = delete;
  ~BasicSecretText() { release(); }

  // A second owner of the same bytes, for the rare place that must keep one while handing one on.
  BasicSecretText clone() const { return BasicSecretText(view(), allocator_); }

  std::string_view view() const noexcept { return {c_str(), size_}; }
  // Always terminated, for C interfaces.
  const char* c_str() const noexcept { return data_ != nullptr ? data_ : ""; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  BasicSecretText& append(std::string_view text) {
    if (text.empty()) return *this;
    if (size_ + text.size() > capacity_) {
      grow(std::max(size_ + text.size(), capacity_ * 2), text);
    } else {
      text.copy(data_ + size_, text.size());  // a text taken from this one lies before the end: no overlap
      size_ += text.size();
      data_[size_] = '\0';
    }
    return *this;
  }
  BasicSecretText& push_back(char c) { return append(std::string_view(&c, 1)); }

  // Room for this many bytes without moving again.
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) grow(capacity, {});
  }

  friend bool operator==(const BasicSecretText& a, const BasicSecretText& b) noexcept { return a.view() == b.view(); }
  template <typename Text>
  requires std::convertible_to<const Text&, std::string_view>
  friend bool operator==(const BasicSecretText& a, const Text& b) noexcept { return a.view() == std::string_view(b); }

 private:
  // Moves to a buffer of the capacity holding the text and then the tail (which may lie in the old buffer),
  // and zeroes the old one.
  void grow(std::size_t capacity, std::string_view tail) {
    char* bigger = Traits::allocate(allocator_, capacity + 1);
    std::string_view(c_str(), size_).copy(bigger, size_);
    tail.copy(bigger + size_, tail.size());
    const std::size_t size = size_ + tail.size();
    bigger[size] = '\0';
    release();
    data_ = bigger;
    size_ = size;
    capacity_ = capacity;
  }

  void release() noexcept {
    if (data_ == nullptr) return;
    secure_zero(data_, capacity_ + 1);
    Traits::deallocate(allocator_, data_, capacity_ + 1);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

  [[no_unique_address]] Allocator allocator_;
  char* data_ = nullptr;  // capacity_ + 1 bytes when not null, the text followed by a zero byte
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

using SecretText = BasicSecretText<>;

}  // namespace corvala::common
