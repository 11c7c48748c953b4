/*
 * Checks the removal of locally managed data: credentials outside the kept scopes, web view data,
 * the export cache and leftover recovery files. The fixture tests go through `clear_managed_data`
 * with a simulated installation, while the others call the browsing data and leftover functions
 * directly. They pin down that the scopes are checked before anything is deleted, that a failure
 * stops the later steps, and that waiting for the web view ends when its answer arrives, is lost
 * or takes too long. `unless_hung` turns a wait that would block into a failed check.
 */
#include "lifecycle/managed_data.h"

#include <chrono>
#include <future>

#include "lifecycle/lifecycle_test.h"
#include "support/hang_limit.h"

namespace corvala::test {
namespace {

namespace fs = std::filesystem;

// A web view limit longer than the test waits: a wait ended within `hung` was ended by an answer or
// its loss, not by the limit.
constexpr std::chrono::milliseconds beyond_the_test = 2 * hung;

// What `clear` gives, or nothing when it still waits after `hung`.
std::optional<std::expected<void, std::string>> unless_hung(std::function<std::expected<void, std::string>()> clear) {
  // Runs on its own thread so that this one can stop waiting. A future from `std::async` still
  // joins when it is destroyed, so even the empty result is returned only once `clear` has ended;
  // the finite limit given to the web view makes sure that it does.
  auto outcome = std::async(std::launch::async, std::move(clear));
  if (outcome.wait_for(hung) != std::future_status::ready) return std::nullopt;
  return outcome.get();
}

class ManagedDataTest : public LifecycleTest {
 protected:
  // Its scope is in neither kept entry, so a successful clearing has to remove it. Tests use it as
  // the sign that the purge has run.
  std::string other_session = std::string(secure_store::session_target_prefix) + std::string(64, 'd');
  std::string lifecycle_target = installation->lifecycle_target();

  void SetUp() override {
    memory->put(other_session, "x");
    // Not a readable record, which does not matter here: whether the entry stays depends on its
    // target, not on its content.
    memory->put(lifecycle_target, "kept");
  }
  // Collects the settings from the installation at the call, so a test has to change scopes,
  // limits or behaviours before it calls this.
  std::expected<void, std::string> clear() { return lifecycle::clear_managed_data(installation->managed_data()); }
};

struct ScopesCase {
  const char* name;
  // A function rather than a list, because the real scopes are derived when the installation is
  // built and are not known when the cases are registered.
  std::function<std::vector<std::string>(const TestInstallation&)> scopes;
  bool valid;
};

class KeptScopes : public ManagedDataTest, public testing::WithParamInterface<ScopesCase> {};

TEST_P(KeptScopes, AreCheckedBeforeAnythingIsDeleted) {
  installation->kept_scopes = GetParam().scopes(*installation);
  // Taken before the call, so an invalid list can be shown to leave the whole state as it was, not
  // just the one session entry.
  const auto before = snapshot();

  const auto cleared = clear();

  if (GetParam().valid) {
    // The error text is read only when the check fails, which is when there is one.
    EXPECT_TRUE(cleared) << cleared.error();
    EXPECT_FALSE(memory->peek(other_session));
  } else {
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error(), "安全清理范围无效");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(installation->web_view_clearings, 0);
  }
}

std::string upper(std::string text) {
  // `std::toupper` is undefined for negative values, which a plain `char` may hold, hence the cast
  // to `unsigned char` first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    , KeptScopes,
    testing::Values(ScopesCase{"LifecycleAndDevice", [](const TestInstallation& i) { return i.kept_scopes; }, true},
                    ScopesCase{"UpperCaseDigits",
                               [](const TestInstallation& i) {
                                 // Upper-case hexadecimal digits count as valid, so the check must
                                 // not insist on the lower-case form.
                                 return std::vector{upper(i.kept_scopes[0]), i.kept_scopes[1]};
                               },
                               true},
                    ScopesCase{"ThreeEntries",
                               [](const TestInstallation& i) {
                                 // The third entry is well formed, 64 hexadecimal digits, so only
                                 // the number of entries can be the reason for the refusal.
                                 return std::vector{i.kept_scopes[0], i.kept_scopes[1], std::string(64, 'a')};
                               },
                               false},
                    ScopesCase{"SixtyThreeDigits",
                               [](const TestInstallation& i) {
                                 // Dropping the first digit leaves 63 of 64, all still
                                 // hexadecimal, so the length alone is wrong.
                                 return std::vector{i.kept_scopes[0].substr(1), i.kept_scopes[1]};
                               },
                               false},
                    ScopesCase{"NotHexadecimal",
                               [](const TestInstallation& i) {
                                 // 63 digits and a "g" make the right length of 64, so only the
                                 // last character is at fault.
                                 return std::vector{std::string(63, 'a') + "g", i.kept_scopes[1]};
                               },
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagedDataTest, KeepsTheLifecycleRecordAndStopsAtTheFirstFailureInOrder) {
  int export_cleanings = 0;
  installation->clean_export_cache = [&] {
    ++export_cleanings;
    return std::expected<void, std::string>();
  };
  // Fails the middle step: the session entry before it must be gone, and the export cache after it
  // must not have been cleaned.
  installation->web_view = WebViewBehaviour::window_closed;

  const auto cleared = clear();

  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "本机窗口已关闭，缓存清理待重试");
  EXPECT_FALSE(memory->peek(other_session));  // purged before the web view was asked
  EXPECT_EQ(memory->peek(lifecycle_target), "kept");
  EXPECT_EQ(export_cleanings, 0);
}

struct WebViewCase {
  const char* name;
  WebViewBehaviour behaviour;
  // Longer than the test waits, except in the case where the limit itself has to end the wait.
  std::chrono::milliseconds limit;
  const char* text;  // nothing: success
};

class WebViewAnswers : public ManagedDataTest, public testing::WithParamInterface<WebViewCase> {};

TEST_P(WebViewAnswers, DecideTheOutcomeWithinTheLimit) {
  const WebViewCase& c = GetParam();
  installation->web_view = c.behaviour;
  installation->web_view_limit = c.limit;

  // A steady clock, so a change of the system time cannot distort the measured wait.
  const auto started = std::chrono::steady_clock::now();
  const auto ended = unless_hung([this] { return clear(); });
  const auto waited = std::chrono::steady_clock::now() - started;

  ASSERT_TRUE(ended.has_value()) << "an answer, or its loss, ends the wait";
  const auto& cleared = *ended;
  if (c.text) {
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error(), c.text);
  } else {
    EXPECT_TRUE(cleared) << cleared.error();
  }
  // Only here does the limit decide, so the wait must last at least that long, 200 ms. The other
  // cases have no lower bound.
  if (c.behaviour == WebViewBehaviour::never_answers) {
    EXPECT_GE(waited, c.limit);
  }
}

// A failed clearing, a dropped completion and a missing answer share one text, since in none of
// them is the clearing confirmed. Only the closed window is told apart.
INSTANTIATE_TEST_SUITE_P(, WebViewAnswers,
                         testing::Values(WebViewCase{"Cleared", WebViewBehaviour::clears, beyond_the_test, nullptr},
                                         WebViewCase{"Failed", WebViewBehaviour::fails, beyond_the_test,
                                                     "本机网页缓存尚未确认清理完成"},
                                         WebViewCase{"WindowClosed", WebViewBehaviour::window_closed, beyond_the_test,
                                                     "本机窗口已关闭，缓存清理待重试"},
                                         WebViewCase{"CompletionDroppedUnanswered", WebViewBehaviour::drops_answer,
                                                     beyond_the_test, "本机网页缓存尚未确认清理完成"},
                                         WebViewCase{"NoAnswerWithinTheLimit", WebViewBehaviour::never_answers,
                                                     std::chrono::milliseconds(200), "本机网页缓存尚未确认清理完成"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrowsingData, WorkThatCannotBeHandedToTheMainThreadFailsAtOnce) {
  // `run_on_main` returns false, as it does once the main loop is gone. The web view must then not
  // be reached at all.
  const lifecycle::BrowsingDataAccess access{
      .run_on_main = [](std::function<void()>) { return false; },
      .clear_main_web_view = [](lifecycle::BrowsingDataDone) { ADD_FAILURE() << "must not run"; },
  };
  const auto cleared = lifecycle::clear_browsing_data(access);
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "本机网页缓存清理未能启动");
}

TEST(BrowsingData, WorkDroppedByAnEndedMainLoopEndsTheWait) {
  const lifecycle::BrowsingDataAccess access{
      .run_on_main =
          [](std::function<void()> work) {
            // Clearing the function destroys what it captured, so anything waiting for the answer
            // has to notice that loss. The call still returns true, so refusal is not what ends
            // the wait.
            work = nullptr;  // accepted, then destroyed unrun
            return true;
          },
      .clear_main_web_view = [](lifecycle::BrowsingDataDone) {},
      .limit = beyond_the_test,
  };
  const auto ended = unless_hung([&] { return lifecycle::clear_browsing_data(access); });
  ASSERT_TRUE(ended.has_value()) << "the dropped work ends the wait";
  ASSERT_FALSE(*ended);
  EXPECT_EQ(ended->error(), "本机网页缓存尚未确认清理完成");
}

TEST_F(ManagedDataTest, ExportCacheFailureIsPassedOnUnchanged) {
  // The text comes from the export side and tells the user what to wait for, so it must not be
  // replaced by a general one.
  installation->clean_export_cache = [] {
    return std::expected<void, std::string>(std::unexpected("已停止导出，等待系统结束写入后重试清理"));
  };
  const auto cleared = clear();
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "已停止导出，等待系统结束写入后重试清理");
}

// ---- leftovers of a device-record recovery ---------------------------------------------------

TEST(RecoveryLeftovers, RemovesOnlyTheLeftoverNames) {
  TempDirectory dir;
  const std::string id = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
  // The first name ends right after the hyphen: the part that follows may be empty.
  const std::vector<std::string> removed = {"device-id.before-recovery-", "device-id.before-recovery-" + id,
                                            "device-id.recovery-" + id + ".tmp"};
  // Near misses: the plain file, a recovery name without ".tmp", one without the hyphen, an
  // unrelated temporary file, and a capital "D", which shows that case matters.
  const std::vector<std::string> kept = {"device-id", "device-id.recovery-" + id, "device-id.recovery.tmp", "other.tmp",
                                         "Device-id.before-recovery-1"};
  for (const auto& name : removed) write_file(dir.path() / name, "x");
  for (const auto& name : kept) write_file(dir.path() / name, "x");

  ASSERT_TRUE(lifecycle::remove_recovery_leftovers(dir.path()));

  for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
}

TEST(RecoveryLeftovers, ADirectoryOrALinkUnderALeftoverNameIsRefusedAndStays) {
  for (const bool link : {false, true}) {
    TempDirectory dir;
    TempDirectory outside;
    // Lies outside the install directory, so following the link would damage a file that is not
    // ours.
    write_file(outside.path() / "victim", "keep me");
    const fs::path odd = dir.path() / "device-id.recovery-x.tmp";
    if (link) {
      fs::create_symlink(outside.path() / "victim", odd);
    } else {
      fs::create_directory(odd);
    }

    const auto removed = lifecycle::remove_recovery_leftovers(dir.path());

    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), "受管缓存位置异常");
    // `symlink_status` looks at the link itself. A plain `exists` would follow it and could not
    // tell whether the link is still there.
    EXPECT_TRUE(fs::exists(fs::symlink_status(odd)));
    EXPECT_EQ(read_file(outside.path() / "victim"), "keep me");
  }
}

TEST(RecoveryLeftovers, AMissingInstallDirectoryIsClean) {
  TempDirectory dir;
  // With no directory there is nothing to remove, so the result is success, not a file system
  // error.
  EXPECT_TRUE(lifecycle::remove_recovery_leftovers(dir.path() / "never-made"));
}

}  // namespace
}  // namespace corvala::test
