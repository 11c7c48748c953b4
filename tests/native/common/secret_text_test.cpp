/*
 * Checks that a secret text zeroes its buffers before giving them back and that it has a single
 * owner unless cloned. An allocator passed to the text inspects each buffer in deallocate and
 * records what it saw in a Ledger. Text and allocator hold that ledger by pointer, so it must
 * outlive them, and the tests that use it declare it first.
 */
#include "common/secret_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace corvala::common {
namespace {

static_assert(!std::is_copy_constructible_v<SecretText> && !std::is_copy_assignable_v<SecretText>);
static_assert(std::is_nothrow_move_constructible_v<SecretText> && std::is_nothrow_move_assignable_v<SecretText>);
static_assert(!std::is_convertible_v<SecretText, std::string> && !std::is_convertible_v<SecretText, std::string_view>);

// What the allocator saw of each buffer given back: its size and whether every byte was zero by then.
struct Returned {
  // Counts the elements allocated, not the length of the text.
  std::size_t size;
  bool zeroed;
};

struct Ledger {
  // Number of allocate calls; it equals returned.size() once no buffer is still held.
  std::size_t allocated = 0;
  std::vector<Returned> returned;
};

// Looks at each buffer's bytes as it is given back, before releasing it.
template <typename T>
struct InspectingAllocator {
  using value_type = T;
  Ledger* ledger;

  explicit InspectingAllocator(Ledger* l) : ledger(l) {}
  // Containers may rebind an allocator to another type; the copy reports to the same ledger.
  template <typename U>
  InspectingAllocator(const InspectingAllocator<U>& other) : ledger(other.ledger) {}

  T* allocate(std::size_t n) {
    ++ledger->allocated;
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* bytes, std::size_t n) {
    ledger->returned.push_back({n, std::all_of(bytes, bytes + n, [](T c) { return c == T{}; })});
    std::allocator<T>().deallocate(bytes, n);
  }
  // Equal allocators can free each other's memory, which is what lets a move assignment take over
  // a buffer.
  bool operator==(const InspectingAllocator& other) const { return ledger == other.ledger; }
};

using InspectedText = BasicSecretText<InspectingAllocator<char>>;

constexpr std::string_view secret = "__Host-corvala_session=0123456789abcdefghijklmnopqrstuvwxyzABCDEFG";

bool all_zeroed(const Ledger& ledger) {
  // Also true for an empty ledger, so the tests check the number of returned buffers as well.
  return std::ranges::all_of(ledger.returned, [](const Returned& r) { return r.zeroed; });
}

TEST(SecretText, ZeroesItsWholeBufferBeforeGivingItBack) {
  Ledger ledger;
  {
    InspectedText text(secret, InspectingAllocator<char>(&ledger));
    text.reserve(4 * secret.size());  // room beyond the text is zeroed too
    EXPECT_EQ(text.view(), secret);
  }
  ASSERT_EQ(ledger.returned.size(), ledger.allocated);
  // The last buffer back is the reserved one, with one more character for the terminating NUL.
  EXPECT_EQ(ledger.returned.back().size, 4 * secret.size() + 1);
  EXPECT_TRUE(all_zeroed(ledger));
}

TEST(SecretText, ZeroesEveryBufferItOutgrows) {
  Ledger ledger;
  {
    InspectedText text("", InspectingAllocator<char>(&ledger));
    for (char c : secret) text.push_back(c);
    text.append(text.view());  // a tail read from the buffer being replaced
    EXPECT_EQ(text.view(), std::string(secret) + std::string(secret));
    // The text is still alive here, so these buffers came back through growth, not the destructor.
    EXPECT_GT(ledger.returned.size(), 3u);
  }
  EXPECT_EQ(ledger.returned.size(), ledger.allocated);
  EXPECT_TRUE(all_zeroed(ledger));
}

TEST(SecretText, ZeroesTheTextItReplaces) {
  Ledger ledger;
  InspectedText text(secret, InspectingAllocator<char>(&ledger));
  InspectedText other("another secret", InspectingAllocator<char>(&ledger));
  text = std::move(other);
  // Only the buffer that held secret is back; the one from other now belongs to text.
  ASSERT_EQ(ledger.returned.size(), 1u);
  EXPECT_TRUE(ledger.returned[0].zeroed);
  EXPECT_EQ(text.view(), "another secret");
  EXPECT_TRUE(other.empty());  // the buffer moved, no second owner
}

TEST(SecretText, ACloneIsASecondOwner) {
  SecretText text(secret);
  SecretText copy = text.clone();
  // Replacing the original must leave the clone untouched, which a shared buffer would not.
  text = SecretText("changed");
  EXPECT_EQ(copy, secret);
  EXPECT_EQ(text, "changed");
  EXPECT_STREQ(copy.c_str(), std::string(secret).c_str());
  EXPECT_STREQ(SecretText().c_str(), "");
}

}  // namespace
}  // namespace corvala::common
