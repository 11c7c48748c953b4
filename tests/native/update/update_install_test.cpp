/*
 * Drives whole installations: the manifest and package come from a local TLS server, the signature
 * is checked, the package is written to a temporary folder, and the launcher and process end are
 * replaced by recorders. Fixture members describe the scenario and the server builds its replies
 * from them at request time, so a test arranges them before it calls install(). Progress is one
 * record for the whole process, and tests read it during and after a run. Further tests cover the
 * lock that admits one installation at a time and the real launcher.
 */
#include "update/update_install.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "support/tls_test_server.h"
#include "update/update_progress.h"
#include "update/update_texts.h"
#include "update_fixtures.h"

namespace corvala::update {
namespace {

using nlohmann::json;
using test::RecordedRequest;
using test::ScriptedReply;
using test::TempDirectory;
using test::TlsTestServer;
using testing::base64;
using testing::bytes_of;
using namespace std::chrono_literals;

using testing::manifest_path;
const std::string package_path = "/packages/setup";
// A space and shell syntax inside the arguments show whether each one reaches the installer whole
// and uninterpreted.
const std::vector<std::string> current_arguments = {"--start-minimized", "two words", "$(touch /tmp/pwned); echo"};
// The running program's own arguments follow /ARGS one by one, in their order.
const std::vector<std::string> expected_arguments = {
    "/P", "/R", "/UPDATE", "/ARGS", "--start-minimized", "two words", "$(touch /tmp/pwned); echo"};

struct Launch {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::string content;  // the installer's bytes when it was started
};

// Records how the installation ended; the real launcher and exit are replaced where a test says so.
struct Outcome {
  // The recorders may run on other threads when a test starts installations concurrently, so they
  // write under this lock.
  std::mutex mutex;
  std::vector<Launch> launches;
  int ended = 0;
};

// Holds one scenario: what is signed, what is served and how the launcher behaves. package_ is
// what gets signed and served_package_ is what goes over the wire; keeping them apart lets a test
// damage the download without touching the signature.
class UpdateInstall : public testing::MinisignKeysSuite {
 protected:
  void SetUp() override {
    reset_scenario();
    // Runs on the server's side for each request and reads the members at that moment, so changes
    // made before install() take effect without a new handler.
    server_.set_handler([this](const RecordedRequest& request) {
      std::lock_guard lock(serving_);
      if (request.target == manifest_path)
        return manifest_reply_ ? *manifest_reply_ : ScriptedReply::json(200, manifest().dump());
      if (request.target == package_path) {
        ScriptedReply reply = package_reply_;
        // The body always comes from served_package_. A test uses package_reply_ only for status,
        // pacing, hooks and cut-offs, and a body set there is replaced.
        reply.body.assign(served_package_.begin(), served_package_.end());
        return reply;
      }
      return ScriptedReply::json(404, "{}");
    });
  }

  // A newer release whose ELF package is signed with the release key, served as it was signed.
  void reset_scenario() {
    version_ = "9.9.9";
    package_ = bytes_of(
        "\x7f"
        "ELF an installer for Linux");
    // The signature covers package_ as it is now. A test that changes package_ afterwards has to
    // sign it again and copy it to served_package_.
    signature_ = key_->sign(package_);
    served_package_ = package_;
    manifest_reply_.reset();
    package_reply_ = ScriptedReply{};
    launch_fails_ = false;
    outcome_.launches.clear();
    outcome_.ended = 0;
  }

  // Built anew for each request from version_ and signature_. The signature is the whole minisign
  // file in Base64.
  json manifest() const {
    json entry = {{"url", std::string("https://") + build::update_host + package_path},
                  {"signature", base64(signature_)}};
    return {{"version", version_}, {"notes", "新版本"}, {"platforms", {{"linux-x86_64-installer", entry}}}};
  }

  UpdaterSettings settings() const {
    return {std::string("https://") + build::update_host + manifest_path, key_->public_key_base64(),
            server_.transport(build::update_host)};
  }

  InstallEnvironment environment() {
    InstallEnvironment environment;
    environment.current_version = "1.2.4";
    environment.current_arguments = current_arguments;
    environment.temp_folder = temp_.path();
    environment.launch_installer = [this](
                                       const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments) -> std::expected<void, std::string> {
      std::lock_guard lock(outcome_.mutex);
      // The file is read at the moment of the start, as a failed installation removes it again.
      // Recording comes before the simulated failure, so a failed start still counts as one
      // launch.
      outcome_.launches.push_back({program, arguments, test::read_file(program).value_or("")});
      if (launch_fails_) return std::unexpected("exec failed");
      return {};
    };
    // Only counts, so native_install_update returns to the test where the application would have
    // ended.
    environment.end_process = [this] {
      std::lock_guard lock(outcome_.mutex);
      ++outcome_.ended;
    };
    return environment;
  }

  std::expected<void, std::string> install() { return native_install_update(settings(), environment()); }

  void expect_progress(const std::string& phase, std::uint64_t downloaded, std::uint64_t total, const char* what) {
    auto progress = snapshot_update_progress();
    EXPECT_EQ(progress.phase, phase) << what;
    EXPECT_EQ(progress.downloadedBytes, downloaded) << what;
    EXPECT_EQ(progress.totalBytes, total) << what;
  }

  TlsTestServer server_;
  TempDirectory temp_;
  Outcome outcome_;
  std::mutex serving_;
  std::string version_;
  std::vector<unsigned char> package_;
  std::vector<unsigned char> served_package_;
  std::string signature_;
  std::optional<ScriptedReply> manifest_reply_;
  ScriptedReply package_reply_;
  bool launch_fails_ = false;
};

TEST_F(UpdateInstall, StartsAVerifiedInstallerAndEndsTheProcess) {
  for (bool legacy : {false, true}) {
    reset_scenario();
    signature_ = key_->sign(package_, legacy);
    auto installed = install();
    ASSERT_TRUE(installed) << installed.error();
    // reset_scenario clears the records, so each round expects exactly one launch.
    ASSERT_EQ(outcome_.launches.size(), 1u);
    EXPECT_EQ(outcome_.launches[0].arguments, expected_arguments);
    EXPECT_EQ(outcome_.launches[0].content, std::string(package_.begin(), package_.end()));
    // The program lies in a private folder of its own directly below the temporary folder, hence
    // two steps up.
    EXPECT_EQ(outcome_.launches[0].program.parent_path().parent_path(), temp_.path());
    EXPECT_EQ(outcome_.ended, 1);
    // On entering the installing phase the byte counts go back to zero.
    expect_progress("installing", 0, 0, legacy ? "legacy" : "prehashed");
  }
  auto requests = server_.requests();
  // Two rounds with two requests each, the manifest before the package.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].target, manifest_path);
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[1].target, package_path);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].header("Accept"), "application/octet-stream");
}

// Polls the progress record while an installation runs, as the interface does.
std::vector<UpdateProgress> watch_progress(const std::function<void()>& run) {
  // Keeps a snapshot only when it differs from the last one. The poller can miss a short phase, so
  // callers may rely on what it saw but not on having seen everything.
  std::vector<UpdateProgress> seen;
  std::atomic<bool> done = false;
  std::thread poller([&] {
    while (!done) {
      auto progress = snapshot_update_progress();
      if (seen.empty() || seen.back().phase != progress.phase ||
          seen.back().downloadedBytes != progress.downloadedBytes || seen.back().totalBytes != progress.totalBytes) {
        seen.push_back(progress);
      }
      std::this_thread::sleep_for(200us);
    }
  });
  // Runs on the calling thread. An ASSERT inside the callback leaves only the callback, so the
  // poller is still stopped and joined.
  run();
  done = true;
  poller.join();
  return seen;
}

TEST_F(UpdateInstall, CountsEveryChunkAgainstTheAnnouncedLength) {
  // 4 + 65,536 = 65,540 bytes, sent in 16 KiB pieces: four full ones and a last one of 4 bytes.
  package_ = bytes_of(
      "\x7f"
      "ELF" +
      std::string(64 * 1024, 'p'));
  served_package_ = package_;
  signature_ = key_->sign(package_);
  package_reply_.body_piece = 16 * 1024;
  std::optional<UpdateProgress> before_download;
  // Taken when the package request arrives, before any of the body is sent: the phase has already
  // changed while the count is still zero.
  package_reply_.hook = [&](const RecordedRequest&) { before_download = snapshot_update_progress(); };
  // The second piece goes out once the progress counts the first.
  std::optional<UpdateProgress> partway;
  package_reply_.after_piece = [&](std::size_t written) {
    // Only the first piece is held back; later ones go out without waiting.
    if (partway) return;
    // The limit turns a client that never counts the piece into a failed expectation instead of a
    // hanging test.
    const auto hung = std::chrono::steady_clock::now() + 1min;
    auto progress = snapshot_update_progress();
    while (progress.downloadedBytes < written && std::chrono::steady_clock::now() < hung) {
      std::this_thread::yield();
      progress = snapshot_update_progress();
    }
    partway = progress;
  };

  auto seen = watch_progress([&] { ASSERT_TRUE(install()); });

  ASSERT_TRUE(before_download);
  EXPECT_EQ(before_download->phase, "downloading");
  EXPECT_EQ(before_download->downloadedBytes, 0u);
  ASSERT_TRUE(partway);
  EXPECT_EQ(partway->phase, "downloading");
  EXPECT_EQ(partway->downloadedBytes, 16u * 1024);
  EXPECT_EQ(partway->totalBytes, package_.size());
  for (const auto& progress : seen) {
    // Holds for every snapshot, 0 of 0 included, so the total must be known no later than the
    // first counted byte.
    EXPECT_LE(progress.downloadedBytes, progress.totalBytes);
    if (progress.phase == "downloading" && progress.downloadedBytes > 0) {
      EXPECT_EQ(progress.totalBytes, package_.size());
    }
  }
  expect_progress("installing", 0, 0, "after the download");
}

TEST_F(UpdateInstall, DownloadsWithoutAnnouncedLength) {
  // Without a length, closing the connection is what marks the end of the body, so the two
  // settings belong together.
  package_reply_.add_content_length = false;
  package_reply_.close_after = true;
  package_reply_.body_piece = 8;
  package_reply_.pause_between_pieces = 20ms;
  // Looked at between two pieces, while the download surely runs, whenever the poller looks.
  std::mutex between_lock;
  std::vector<UpdateProgress> between_pieces;
  package_reply_.after_piece = [&](std::size_t) {
    std::lock_guard lock(between_lock);
    between_pieces.push_back(snapshot_update_progress());
  };
  auto seen = watch_progress([&] { ASSERT_TRUE(install()); });
  {
    std::lock_guard lock(between_lock);
    // The callback runs between pieces and not after the last. The package has 27 bytes, so (27 +
    // 7) / 8 = 4 pieces with 3 gaps.
    ASSERT_EQ(between_pieces.size(), (package_.size() + 7) / 8 - 1);
    for (const auto& progress : between_pieces) {
      EXPECT_EQ(progress.phase, "downloading");
      // Bytes have arrived by now, yet the count stays at zero because there is no total to
      // measure it against.
      EXPECT_EQ(progress.downloadedBytes, 0u);
      EXPECT_EQ(progress.totalBytes, 0u);
    }
  }
  for (const auto& progress : seen) {
    if (progress.phase == "downloading") {
      EXPECT_EQ(progress.downloadedBytes, 0u);
      EXPECT_EQ(progress.totalBytes, 0u);
    }
  }
  ASSERT_EQ(outcome_.launches.size(), 1u);
  EXPECT_EQ(outcome_.launches[0].content, std::string(package_.begin(), package_.end()));
}

TEST_F(UpdateInstall, StartsNothingThatFailsAndFreesTheLock) {
  auto sign_other = [&] { signature_ = other_key_->sign(package_); };
  // Byte 5 lies behind the ELF magic, so the package still looks like an installer and only the
  // signature can give the change away.
  auto change_package = [&] { served_package_[5] ^= 0x01; };
  auto tamper_comment = [&] {
    // The leading line break keeps the search from matching inside "untrusted comment: ". Adding 1
    // steps onto the line itself, and the next line break marks where the text is inserted.
    auto line = signature_.find("\ntrusted comment: ") + 1;
    signature_.insert(signature_.find('\n', line), " (edited)");
  };
  auto swap_key_id = [&] {
    // The fourth Base64 character holds the low six bits of byte 2, the first of the key
    // identifier, so the algorithm bytes stay intact. Choosing between A and B makes sure the
    // character really changes.
    auto line_start = signature_.find('\n') + 1;
    signature_[line_start + 3] = signature_[line_start + 3] == 'A' ? 'B' : 'A';
  };
  auto sign_windows_package = [&] {
    package_ = bytes_of("MZ a Windows installer");
    served_package_ = package_;
    // Properly signed, so the refusal has to come from the kind of package and not from the
    // signature.
    signature_ = key_->sign(package_);
  };
  auto sign_escaping_zip = [&] {
    // One ELF and a good signature leave the second entry's name as the only reason to refuse.
    package_ = testing::make_zip({{"setup", bytes_of("\x7f"
                                                     "ELF")},
                                  {"../outside", bytes_of("x")}});
    served_package_ = package_;
    signature_ = key_->sign(package_);
  };
  auto unsigned_text = [&] { signature_ = "not a signature"; };
  auto package_missing = [&] { package_reply_.status = 404; };
  auto package_cut = [&] {
    // Signed at its full 4,096 bytes and cut after 1,000, so it is the broken transfer that fails
    // and not the signature.
    served_package_.resize(4096, 'x');
    package_ = served_package_;
    signature_ = key_->sign(package_);
    package_reply_.drop_after_body_bytes = 1000;
  };
  auto same_version = [&] { version_ = "1.2.4"; };
  auto manifest_error = [&] { manifest_reply_ = ScriptedReply::json(500, "{}"); };
  auto failing_start = [&] { launch_fails_ = true; };

  const std::string package_failed(texts::package_failed);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string answer;
    std::string phase;
  };
  // The phase shows how far each attempt got. Faults in the signature or the content appear under
  // installing, transfer faults under downloading, and manifest answers under checking. Apart from
  // an equal version or an unreachable server, the user gets the same text for all of them.
  const Case cases[] = {
      {"signed with another key", sign_other, package_failed, "installing"},
      {"package changed by one byte", change_package, package_failed, "installing"},
      {"trusted comment tampered", tamper_comment, package_failed, "installing"},
      {"another key identifier", swap_key_id, package_failed, "installing"},
      {"signature not Base64", unsigned_text, package_failed, "installing"},
      {"Windows package", sign_windows_package, package_failed, "installing"},
      {"ZIP entry leaving its folder", sign_escaping_zip, package_failed, "installing"},
      {"package answers 404", package_missing, package_failed, "downloading"},
      {"package cut off", package_cut, package_failed, "downloading"},
      {"same version", same_version, std::string(texts::already_latest), "checking"},
      {"manifest answers 500", manifest_error, std::string(texts::server_unreachable), "checking"},
      {"installer does not start", failing_start, package_failed, "installing"},
  };
  for (const auto& c : cases) {
    reset_scenario();
    c.arrange();
    // This is the one case in which the package passes every check and the launcher is reached.
    bool starts = std::string(c.what) == "installer does not start";

    auto installed = install();
    ASSERT_FALSE(installed) << c.what;
    EXPECT_EQ(installed.error(), c.answer) << c.what;
    EXPECT_EQ(snapshot_update_progress().phase, c.phase) << c.what;
    EXPECT_EQ(outcome_.launches.size(), starts ? 1u : 0u) << c.what;
    EXPECT_EQ(outcome_.ended, 0) << c.what;
    // Also holds for the failed start, where the installer had already been written: its folder
    // must be removed again.
    EXPECT_TRUE(std::filesystem::is_empty(temp_.path())) << c.what << ": a failed update left files behind";
  }

  // Each failure above gave the lock back, so this one runs.
  reset_scenario();
  ASSERT_TRUE(install());
  EXPECT_EQ(outcome_.ended, 1);
}

TEST_F(UpdateInstall, KeepsTheCountsReachedWhenTheDownloadBreaks) {
  // The announced length is 65,536 bytes and the connection drops after 20,480. The padded body no
  // longer fits the signature, but the transfer breaks before that could matter.
  served_package_.resize(64 * 1024, 'x');
  package_reply_.drop_after_body_bytes = 20 * 1024;
  auto installed = install();
  ASSERT_FALSE(installed);
  auto progress = snapshot_update_progress();
  EXPECT_EQ(progress.phase, "downloading");
  EXPECT_EQ(progress.totalBytes, 64u * 1024);
  // How much the client had read when the connection dropped varies, so only the bounds are fixed.
  EXPECT_GT(progress.downloadedBytes, 0u);
  EXPECT_LE(progress.downloadedBytes, 20u * 1024);
}

TEST_F(UpdateInstall, CannotBeSetUpWithoutAnHttpsEndpoint) {
  auto bad = settings();
  bad.endpoint = std::string("http://") + build::update_host + manifest_path;
  auto installed = native_install_update(bad, environment());
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), texts::updater_unavailable);
  // The record outlives a single installation, so counts left by an earlier one must not show
  // through even when set-up fails.
  expect_progress("checking", 0, 0, "failed set-up");
}

TEST_F(UpdateInstall, RunsOneInstallationAtATime) {
  // A promise accepts one value only, so a second installation that reached the launcher would
  // throw here instead of passing unnoticed.
  std::promise<void> launcher_entered;
  std::promise<void> release_launcher;
  auto released = release_launcher.get_future().share();
  auto env = environment();
  env.launch_installer = [&](const std::filesystem::path&,
                             const std::vector<std::string>&) -> std::expected<void, std::string> {
    launcher_entered.set_value();
    // Keeps the winning installation inside the launcher, and so the lock held, for as long as the
    // test needs.
    released.wait();
    return {};
  };

  std::promise<void> go;
  // A shared future lets both threads wait for the same signal and start as close together as
  // possible.
  auto start = go.get_future().share();
  auto run = [&] {
    start.wait();
    return native_install_update(settings(), env);
  };
  auto first = std::async(std::launch::async, run);
  auto second = std::async(std::launch::async, run);
  go.set_value();
  // From here on one installation is known to hold the lock. Which of the two it is does not
  // matter.
  ASSERT_EQ(launcher_entered.get_future().wait_for(1min), std::future_status::ready);

  // While one installation holds the lock, a third call is refused at once and changes nothing.
  auto requests_before = server_.request_count();
  auto progress_before = snapshot_update_progress();
  auto third = native_install_update(settings(), env);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(), texts::installation_running);
  EXPECT_EQ(snapshot_update_progress().phase, progress_before.phase);

  // Must come before the get() calls: the winner waits in the launcher until then, and get() on it
  // would block for good.
  release_launcher.set_value();
  auto a = first.get();
  auto b = second.get();
  EXPECT_NE(a.has_value(), b.has_value()) << "exactly one of two installations proceeds";
  // Picks whichever thread lost, as the order in which they take the lock is not fixed.
  const auto& refused = a ? b : a;
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), texts::installation_running);
  // The winner had fetched its manifest and package before it entered the launcher, so the count
  // taken there must not have moved.
  EXPECT_EQ(server_.request_count(), requests_before) << "a refused installation sends nothing";
  EXPECT_EQ(outcome_.ended, 1);
}

TEST_F(UpdateInstall, StartsTheRealInstallerFromAZipPackage) {
  // The installer is a real program that writes down how it was started. It is the only ELF in the
  // archive, next to a text file and a folder entry.
  package_ = testing::make_zip(
      {{"readme.txt", bytes_of("Selvane")}, {"bin/", {}}, {"bin/selvane-installer", testing::test_installer_bytes()}});
  served_package_ = package_;
  signature_ = key_->sign(package_);
  TempDirectory record_folder;
  // The installer finds this path through its environment, so the variable has to be set before
  // the launch and can be removed once the launch has returned.
  auto record = record_folder.path() / "started";
  ::setenv("CORVALA_TEST_INSTALLER_RECORD", record.c_str(), 1);
  auto env = environment();
  // Uses the real launcher, while end_process still only counts, so the test process survives to
  // read the record.
  env.launch_installer = launch_detached;

  auto installed = native_install_update(settings(), env);
  ::unsetenv("CORVALA_TEST_INSTALLER_RECORD");
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(outcome_.ended, 1);

  auto deadline = std::chrono::steady_clock::now() + 1min;  // only for an installer that never runs
  // The installer runs detached, so there is no child to wait for and the test watches for its
  // file. The installer writes under another name and renames at the end, so a record that exists
  // is complete.
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(record)) << "the installer did not run";
  // The installer writes this line only if it leads its own session, so it is not tied to the
  // session of the process being replaced.
  std::string expected = "own-session\n";
  for (const auto& argument : expected_arguments) expected += argument + "\n";
  EXPECT_EQ(test::read_file(record), expected);
  // A shell anywhere along the way would have run the touch command hidden in the last argument.
  EXPECT_FALSE(std::filesystem::exists("/tmp/pwned"));
}

TEST(InstallerLauncher, ReportsAnInstallerThatCannotStart) {
  TempDirectory temp;
  // A missing program has to come back as an error to the caller, which would otherwise end its
  // process with no installer running.
  EXPECT_FALSE(launch_detached(temp.path() / "missing", {"/P"}));
  auto not_executable = temp.path() / "plain";
  // This file exists and starts with the ELF magic but cannot be run, so checking for existence
  // alone would not be enough.
  test::write_file(not_executable,
                   "\x7f"
                   "ELF");
  EXPECT_FALSE(launch_detached(not_executable, {"/P"}));
}

}  // namespace
}  // namespace corvala::update
