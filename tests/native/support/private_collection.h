#pragma once
// A default collection of the test's own for as long as it lives: made with a known password through
// gnome-keyring's own interface (no prompt), so the test can lock it, as a screen lock or a keyring
// that was never unlocked leaves it, and unlock it again. At the end the earlier default is restored
// and the collection deleted. Needs gnome-keyring (the test command's scripts/with-keyring).
//
// With `Unlock::needs_prompt` an unlock asked through the Secret Service waits for a prompt that nobody
// answers here, so it fails; with `Unlock::without_prompt` the collection has an empty password, which
// gnome-keyring tries before it prompts, so such an unlock succeeds as if the user had answered.
//
//   PrivateCollection keyring;  ASSERT_TRUE(keyring.ok()) << keyring.failure();
//   ...; ASSERT_TRUE(keyring.lock()); ...; ASSERT_TRUE(keyring.unlock());

#include <string>

namespace corvala::test {

class PrivateCollection {
 public:
  enum class Unlock { needs_prompt, without_prompt };

  explicit PrivateCollection(Unlock unlock = Unlock::needs_prompt);
  ~PrivateCollection();
  PrivateCollection(const PrivateCollection&) = delete;
  PrivateCollection& operator=(const PrivateCollection&) = delete;

  bool ok() const { return failure_.empty(); }
  // Locked through the Secret Service; unlocked with the password, no prompt involved.
  bool lock();
  bool unlock();
  const std::string& failure() const { return failure_; }

 private:
  std::string password_;
  std::string earlier_default_;
  std::string collection_;
  std::string failure_;
};

}  // namespace corvala::test
