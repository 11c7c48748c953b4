/*
 * Runs the whole print command over fakes: confirmation by the gate, page address, save dialog,
 * rendering, the finisher's hand-over and the final save. PrintScene owns the folders, the answers
 * and the recorded calls, and builds the PrintRoad that native_print_result follows. FakeRenderer
 * can hold a job back, so that a test can interfere in the middle. Finisher and command share the
 * registry and the lifecycle hold. The registry has to be empty before leftovers are checked,
 * since a finisher may still be at work.
 */
#include "export/print_result.h"

#include "export/export_cache.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <list>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_directory.h"

namespace corvala::exports {
namespace {

using namespace std::chrono_literals;
using test::names_in;
using test::read_file;
using test::TempDirectory;
using test::write_file;

constexpr const char* task_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* result_page = "corvala://localhost/results/0f8fad5b";
// The same answer for a rendering that failed, was dropped or took too long, and for a finisher
// that refused the hand-over.
constexpr const char* not_saved_text = "PDF生成未完成或账号访问已停止，未保存文件";
const std::string rendered_pdf = "%PDF-1.7\nrendered result page\n%%EOF\n";

// Finishers run detached and may outlive a test by a moment: their registries live for the process.
ExportJobRegistry& new_registry() {
  // A list does not move its elements when it grows, so references given out earlier stay valid.
  static std::list<ExportJobRegistry> registries;
  return registries.emplace_back();
}

// The lifecycle hold as the finisher and the command read it; counts the reads.
struct Hold {
  // Atomic because the finisher's thread and the command's both read the hold while a test may set
  // it.
  std::atomic<bool> set{false};
  std::atomic<int> reads{0};
  // Runs before set is loaded, so a callback can decide the very read that called it. It has no
  // lock of its own: assign it before print() starts.
  std::function<void(int read)> on_read;
};

// Stands in for the web view: renders at once, or keeps the job until the test completes it.
class FakeRenderer {
 public:
  struct Job {
    std::filesystem::path path;
    std::shared_ptr<CompletionSlot> slot;
  };

  // False refuses the job: start() returns without keeping the sender, which closes the completion
  // channel.
  bool hand_over = true;
  bool manual = false;
  // No value means that no file is written, even if success is reported.
  std::optional<std::string> output = rendered_pdf;
  bool success = true;

  bool start(std::filesystem::path path, CompletionSender sender) {
    if (!hand_over) return false;
    auto slot = std::make_shared<CompletionSlot>(std::move(sender));
    if (!manual) {
      complete({path, slot}, output, success);
      return true;
    }
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(path), std::move(slot)});
    arrived_.notify_all();
    return true;
  }

  static void complete(const Job& job, const std::optional<std::string>& content, bool ok) {
    // The file goes first, because on_pdf_printed deletes it when nobody receives any more;
    // written afterwards, it would stay behind.
    if (content) write_file(job.path, *content);
    on_pdf_printed(*job.slot, job.path, ok ? Rendering::succeeded : Rendering::failed);
  }

  // Blocks until the job with this index, counted from 0, has arrived. A copy is returned because
  // jobs_ may reallocate when another print adds its job; the copy still shares the slot. After a
  // minute without the job the expectation fails and at() throws.
  Job wait_for_job(std::size_t index) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(arrived_.wait_for(lock, 1min, [&] { return jobs_.size() > index; }));
    return jobs_.at(index);
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Job> jobs_;
};

// One print road over fakes, on its own folders and registry.
class PrintScene {
 public:
  PrintScene() { write_file(destination_, "earlier PDF"); }
  // Waits for the finishers while the folders still exist: a destructor's body runs before the
  // members are destroyed.
  ~PrintScene() { EXPECT_TRUE(jobs_settle()); }

  // Most fakes capture this and look at the scene when they are called, so a test can change an
  // answer between two prints. The hold is captured as a shared pointer instead, since a detached
  // finisher may still own its copy when the scene is gone.
  PrintRoad road() {
    return PrintRoad{
        .request_gate =
            [this](const std::string&, const std::string&, const std::optional<nlohmann::json>&) {
              ++gate_calls_;
              return gate_reply_;
            },
        .lifecycle_hold =
            [hold = hold_] {
              // The increment yields the new value, so the first read has number 1.
              const int read = ++hold->reads;
              if (hold->on_read) hold->on_read(read);
              return hold->set.load();
            },
        .request_print_dialog =
            [this] {
              ++print_dialogs_;
              return print_dialog_handed_over_;
            },
        .current_address =
            [this] {
              // Each read takes the next address and then stays on the last one: with two entries
              // the indexes are 0, 1, 1. The list must not be empty, or at() throws.
              const auto address = addresses_.at(std::min(address_reads_, addresses_.size() - 1));
              ++address_reads_;
              return address;
            },
        .choose_save_location =
            [this](const SaveDialogOptions& options) {
              dialogs_.push_back(options);
              return dialog_answer_;
            },
        .start_pdf_job = [this](
                             std::filesystem::path path,
                             CompletionSender sender) { return renderer_.start(std::move(path), std::move(sender)); },
        .install_data_dir = install_dir_,
        .registry = registry_,
        .render_limit = render_limit_,
    };
  }

  std::expected<std::string, std::string> print(PrintWith print_with = PrintWith::pdf_file) {
    return native_print_result(road(), task_id, print_with);
  }

  std::filesystem::path cache() const { return install_dir_ / "corvala-exports"; }

  // No job left in the registry: every finisher has decided.
  bool jobs_settle() {
    for (int i = 0; i < 6000; ++i) {  // a minute, only for a job that never settles
      // A broken registry counts as settled, because its entries can no longer be read.
      if (auto held = registry_->lock(); !held || (*held)->jobs.empty()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Nothing of the job stays behind: no temporary PDF, no registry entry, the old file intact.
  void expect_nothing_left() {
    EXPECT_TRUE(jobs_settle());
    if (std::filesystem::exists(cache())) {
      EXPECT_TRUE(names_in(cache()).empty());
    }
    EXPECT_EQ(read_file(destination_), "earlier PDF");
  }

  TempDirectory folders_;
  // This path and destination_ are built from folders_, so they must stay declared after it.
  std::filesystem::path install_dir_ = folders_.path() / "data";
  std::filesystem::path destination_ = folders_.path() / "成果.pdf";
  ExportJobRegistry* registry_ = &new_registry();
  std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
  std::expected<backend::NativeResponse, std::string> gate_reply_ =
      backend::NativeResponse{.status = 200, .contentType = "text/plain; charset=utf-8", .bytes = "ok"};
  std::vector<std::optional<std::string>> addresses_ = {result_page};
  // Three kinds of answer: an error when the dialog did not run, no string when it was cancelled,
  // or the chosen location.
  std::expected<std::optional<std::string>, std::string> dialog_answer_ =
      std::optional<std::string>(destination_.string());
  bool print_dialog_handed_over_ = true;
  FakeRenderer renderer_;
  std::chrono::steady_clock::duration render_limit_ = 90s;

  int gate_calls_ = 0;
  int print_dialogs_ = 0;
  std::size_t address_reads_ = 0;
  std::vector<SaveDialogOptions> dialogs_;
};

class PrintResult : public ::testing::Test, protected PrintScene {};

TEST_F(PrintResult, SavesTheRenderedPdfAndRemovesItsTemporaryFile) {
  const auto answer = print();

  ASSERT_EQ(answer, "saved");
  EXPECT_EQ(read_file(destination_), rendered_pdf);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].default_name, "Selvane成果.pdf");
  EXPECT_EQ(dialogs_[0].filter_name, "PDF 文档");
  EXPECT_EQ(dialogs_[0].filter_extension, "pdf");
  EXPECT_EQ(gate_calls_, 1);
  EXPECT_TRUE(jobs_settle());
  EXPECT_TRUE(names_in(cache()).empty());
  struct stat info {};
  ASSERT_EQ(::stat(cache().c_str(), &info), 0);
  // The mask strips the file type and leaves the permissions: the owner alone may use the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PrintResult, ThePrinterRoadOnlyOpensThePrintDialog) {
  ASSERT_EQ(print(PrintWith::system_dialog), "opened");
  EXPECT_EQ(print_dialogs_, 1);
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_FALSE(std::filesystem::exists(cache()));

  print_dialog_handed_over_ = false;
  EXPECT_EQ(print(PrintWith::system_dialog), std::unexpected(std::string("打印窗口未能打开")));

  gate_reply_ = backend::NativeResponse{.status = 404, .contentType = "application/json", .bytes = ""};
  EXPECT_EQ(print(PrintWith::system_dialog), std::unexpected(std::string("成果暂不可分享，请重新打开成果或检查登录")));
  // The refusal at the gate opens no dialog, so the count stays at 2 from the calls before it.
  EXPECT_EQ(print_dialogs_, 2);
}

TEST_F(PrintResult, ACancelledDialogLeavesNothingBehind) {
  dialog_answer_ = std::optional<std::string>();
  ASSERT_EQ(print(), "cancelled");
  // Neither the folder nor a registry entry may be made before a location is chosen.
  EXPECT_FALSE(std::filesystem::exists(cache()));
  EXPECT_TRUE((*registry_->lock())->jobs.empty());
  EXPECT_EQ(read_file(destination_), "earlier PDF");
}

// Makes one step fail in each case. dialog_opened pins the order: the gate and the first address
// read come before the save dialog, while location, cache, registry and hold are checked after it.
// The contents sit on the edges: "%PDF" has 4 bytes, one short of the 5-byte mark, and 5 +
// 8,388,604 bytes make 8,388,609, one over 8 MiB.
TEST_F(PrintResult, EachFailingStepAnswersItsTextAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(PrintScene&)> arrange;
    std::string text;
    bool dialog_opened;
  };
  const std::vector<Case> cases = {
      {"confirmation refused",
       [](PrintScene& t) {
         t.gate_reply_ = backend::NativeResponse{.status = 503, .contentType = "application/json", .bytes = "{}"};
       },
       "成果暂不可分享，请重新打开成果或检查登录", false},
      {"gate failure text", [](PrintScene& t) { t.gate_reply_ = std::unexpected(std::string("服务连接失败")); },
       "服务连接失败", false},
      {"address unreadable before the dialog", [](PrintScene& t) { t.addresses_ = {std::nullopt}; }, "成果页面不可用",
       false},
      {"address that is not a URL", [](PrintScene& t) { t.addresses_ = {"results/1"}; }, "成果页面不可用", false},
      {"address unreadable after the dialog",
       [](PrintScene& t) {
         t.addresses_ = {result_page, std::nullopt};
       },
       "成果页面不可用", true},
      {"dialog did not run", [](PrintScene& t) { t.dialog_answer_ = std::unexpected(std::string("no display")); },
       "保存窗口未能打开", true},
      {"page changed its fragment",
       [](PrintScene& t) {
         // The two addresses are compared whole, so an added "#top" is enough to refuse.
         t.addresses_ = {result_page, std::string(result_page) + "#top"};
       },
       "页面已切换，请在目标成果重新保存PDF", true},
      {"page changed its query",
       [](PrintScene& t) {
         t.addresses_ = {result_page, std::string(result_page) + "?v=2"};
       },
       "页面已切换，请在目标成果重新保存PDF", true},
      {"location not local", [](PrintScene& t) { t.dialog_answer_ = std::optional<std::string>("smb://host/x.pdf"); },
       "当前保存位置不可用", true},
      {"local data folder unknown", [](PrintScene& t) { t.install_dir_.clear(); }, "无法读取成果临时目录", true},
      {"cache is a link",
       [](PrintScene& t) {
         // The link leads to a real folder, so the refusal must come from the link itself and not
         // from a missing target.
         std::filesystem::create_directories(t.folders_.path() / "elsewhere");
         std::filesystem::create_directories(t.install_dir_);
         std::filesystem::create_directory_symlink(t.folders_.path() / "elsewhere", t.cache());
       },
       "成果缓存位置异常", true},
      {"registry broken",
       [](PrintScene& t) {
         try {
           auto held = t.registry_->lock();
           throw std::runtime_error("failed under the lock");
         } catch (const std::runtime_error&) {}
       },
       "成果导出状态不可用", true},
      {"account access already stopped", [](PrintScene& t) { t.hold_->set = true; }, "账号访问已停止，未开始导出",
       true},
      {"cache cannot be created", [](PrintScene& t) { write_file(t.install_dir_, "a file"); }, "无法建立成果临时目录",
       true},
      {"job not handed to the window", [](PrintScene& t) { t.renderer_.hand_over = false; }, "PDF生成未能启动", true},
      {"rendering failed", [](PrintScene& t) { t.renderer_.success = false; }, not_saved_text, true},
      {"rendering reported success without a file", [](PrintScene& t) { t.renderer_.output.reset(); },
       "PDF生成文件不可读", true},
      {"PDF one byte over 8 MiB", [](PrintScene& t) { t.renderer_.output = "%PDF-" + std::string(8'388'609 - 5, 'x'); },
       "PDF文件过大，请改用Word导出", true},
      {"shorter than the PDF mark", [](PrintScene& t) { t.renderer_.output = "%PDF"; }, "PDF文件格式无效", true},
      {"not a PDF", [](PrintScene& t) { t.renderer_.output = "<html>result</html>"; }, "PDF文件格式无效", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintScene fixture;  // a fresh road per case
    c.arrange(fixture);

    EXPECT_EQ(fixture.print(), std::unexpected(c.text));

    EXPECT_EQ(fixture.dialogs_.size(), c.dialog_opened ? 1u : 0u);
    fixture.expect_nothing_left();
  }
}

TEST_F(PrintResult, APdfOfExactly8MiBIsSaved) {
  // The 5 bytes of the mark count towards the size, so the file is exactly as long as the limit,
  // which is still allowed.
  renderer_.output = "%PDF-" + std::string(max_pdf_bytes - 5, 'x');
  ASSERT_EQ(print(), "saved");
  EXPECT_EQ(std::filesystem::file_size(destination_), max_pdf_bytes);
}

TEST_F(PrintResult, AFailedAtomicSavePassesItsTextOnAndRemovesTheTemporaryFile) {
  // The parent folder is never created, so the rendering succeeds and the final write is what
  // fails.
  dialog_answer_ = std::optional<std::string>((folders_.path() / "missing" / "x.pdf").string());
  EXPECT_EQ(print(), std::unexpected(std::string("无法在所选目录保存文件")));
  expect_nothing_left();
}

TEST_F(PrintResult, ACleanUpDuringRenderingStopsTheJobFromSaving) {
  renderer_.manual = true;
  auto answer = std::async(std::launch::async, [this] { return print(); });
  const auto job = renderer_.wait_for_job(0);

  // A clean-up that finds a job running refuses, but it must also stop that job: the success
  // reported next may not lead to a save.
  EXPECT_EQ(clean_export_cache(*registry_, install_dir_),
            std::unexpected(std::string("已停止导出，等待系统结束写入后重试清理")));
  FakeRenderer::complete(job, rendered_pdf, true);

  EXPECT_EQ(answer.get(), std::unexpected(std::string(not_saved_text)));
  expect_nothing_left();
  // Can succeed now because expect_nothing_left has waited for the registry to empty.
  EXPECT_TRUE(clean_export_cache(*registry_, install_dir_).has_value());
}

TEST_F(PrintResult, AccessStoppedDuringRenderingStopsTheJobFromSaving) {
  renderer_.manual = true;
  auto answer = std::async(std::launch::async, [this] { return print(); });
  const auto job = renderer_.wait_for_job(0);
  hold_->set = true;
  FakeRenderer::complete(job, rendered_pdf, true);

  EXPECT_EQ(answer.get(), std::unexpected(std::string(not_saved_text)));
  expect_nothing_left();
}

// The callback raises the hold within read 3, because set is loaded after it; reads 1 and 2 still
// see false, so the job gets as far as the save. It captures a raw pointer, since a shared one
// kept inside the Hold it points to would never be freed.
TEST_F(PrintResult, AccessStoppedJustBeforeTheSaveWritesNothing) {
  // Reads: registration, finisher, save-time check.
  hold_->on_read = [hold = hold_.get()](int read) { hold->set = read >= 3; };
  EXPECT_EQ(print(), std::unexpected(std::string("账号访问已停止，未保存文件")));
  expect_nothing_left();
}

// Save and clean-up compete for the registry, so two endings are allowed. If the save comes first,
// the complete PDF is written; otherwise the print is refused and the earlier file stays. In both,
// the clean-up succeeds and the cache folder is gone.
TEST_F(PrintResult, ACleanUpAfterTheHandOverNeverLetsAStaleFileThrough) {
  std::thread clean_up;
  std::promise<std::expected<void, std::string>> cleaned;
  // While the finisher decides, a clean-up queues on the registry lock behind it.
  hold_->on_read = [&](int read) {
    if (read == 2) clean_up = std::thread([&] { cleaned.set_value(clean_export_cache(*registry_, install_dir_)); });
  };

  const auto answer = print();
  // join() needs a started thread, so print() must have reached the second read of the hold by
  // now.
  clean_up.join();

  EXPECT_TRUE(cleaned.get_future().get().has_value());
  if (answer == "saved") {
    EXPECT_EQ(read_file(destination_), rendered_pdf);  // the save came first, the clean-up after it
  } else {
    EXPECT_TRUE(answer == std::unexpected(std::string("账号访问已停止，未保存文件")) ||
                answer == std::unexpected(std::string("PDF生成文件不可读")));
    EXPECT_EQ(read_file(destination_), "earlier PDF");
  }
  EXPECT_FALSE(std::filesystem::exists(cache()));
}

TEST_F(PrintResult, ARenderingThatOutlastsTheWaitLeavesNoFileBehind) {
  renderer_.manual = true;
  render_limit_ = 100ms;
  auto answer = std::async(std::launch::async, [this] { return print(); });
  const auto job = renderer_.wait_for_job(0);

  EXPECT_EQ(answer.get(), std::unexpected(std::string(not_saved_text)));
  // Comes after the answer, so the 100 ms are over and the file is certain to be late.
  FakeRenderer::complete(job, rendered_pdf, true);

  expect_nothing_left();
}

TEST_F(PrintResult, AJobThatNeverReportsEndsTheWaitWhenItIsDropped) {
  renderer_.manual = true;
  auto answer = std::async(std::launch::async, [this] { return print(); });
  auto job = renderer_.wait_for_job(0);
  // jobs_ shares the slot, so letting go of this copy would not end the sender; it has to be taken
  // out of the slot.
  job.slot->take();  // the web view dropped the job without an outcome

  // One minute is less than the render limit of 90 s, so an answer within it comes from the
  // dropped sender and not from the limit.
  EXPECT_EQ(answer.wait_for(1min), std::future_status::ready);
  EXPECT_EQ(answer.get(), std::unexpected(std::string(not_saved_text)));
}

TEST_F(PrintResult, TwoPrintsAtOnceEachSaveTheirOwnFile) {
  renderer_.manual = true;
  const auto second_destination = folders_.path() / "第二份.pdf";
  auto first = std::async(std::launch::async, [this] { return print(); });
  const auto first_job = renderer_.wait_for_job(0);
  // The first job is already with the renderer, so its print is past the dialog and the new answer
  // reaches the second one alone.
  dialog_answer_ = std::optional<std::string>(second_destination.string());
  auto second = std::async(std::launch::async, [this] { return print(); });
  const auto second_job = renderer_.wait_for_job(1);

  EXPECT_NE(first_job.path, second_job.path);
  EXPECT_EQ((*registry_->lock())->jobs.size(), 2u);
  // Completed in reverse order, so a mix-up of channels or paths would show in the saved files.
  FakeRenderer::complete(second_job, "%PDF-second", true);
  FakeRenderer::complete(first_job, "%PDF-first", true);

  EXPECT_EQ(first.get(), "saved");
  EXPECT_EQ(second.get(), "saved");
  EXPECT_EQ(read_file(destination_), "%PDF-first");
  EXPECT_EQ(read_file(second_destination), "%PDF-second");
}

}  // namespace
}  // namespace corvala::exports
