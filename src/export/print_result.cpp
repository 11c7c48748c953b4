/*
 * Answers a print request either by opening the system dialog or by saving the shown page as a
 * PDF. For a PDF, the job is registered under the current generation, a detached finisher is
 * started, and the window's thread gets the rendering work. The finisher's verdict comes back over
 * a one-shot channel within a time limit. The command then reads and checks the temporary file and
 * writes it to the chosen place, after comparing the generation once more under the registry lock.
 */
#include "export/print_result.h"

#include "common/try.h"
#include "export/atomic_save.h"
#include "export/export_cache.h"
#include "export/location.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace corvala::exports {

namespace {

constexpr const char* page_unavailable_text = "成果页面不可用";
constexpr const char* pdf_unreadable_text = "PDF生成文件不可读";
constexpr const char* pdf_not_started_text = "PDF生成未能启动";

std::expected<std::string, std::string> read_page_address(const PrintRoad& road) {
  auto address = road.current_address();
  if (!address || !is_absolute_url(*address)) return std::unexpected(page_unavailable_text);
  return std::move(*address);
}

// A cache folder that exists must be a real folder of ours, not a link to somewhere else.
std::expected<void, std::string> check_cache_dir(const std::filesystem::path& dir) {
  struct stat info {};
  // Nothing reachable here is no error, as create_private_dir makes the folder later. A dangling
  // link gets past this check but fails there, because mkdir reports EEXIST and stat finds no
  // directory.
  if (::stat(dir.c_str(), &info) != 0) return {};
  if (::lstat(dir.c_str(), &info) != 0) return std::unexpected(cache_uncheckable_text);
  if (S_ISLNK(info.st_mode)) return std::unexpected(cache_misplaced_text);
  return {};
}

// The cache holds an account's results: only its owner may look into it.
bool create_private_dir(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir.parent_path(), error);
  if (error) return false;
  // The mode is given at creation, so the folder is at no moment open to others. An existing
  // directory also passes, as left by an earlier export.
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  struct stat info {};
  return errno == EEXIST && ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The generation at the moment of registration; the finisher and save_pdf compare it with the
// current one to notice a clean-up in between.
struct Registration {
  std::uint64_t generation;
};

std::expected<Registration, std::string> register_job(const PrintRoad& road, const std::filesystem::path& dir,
                                                      const std::filesystem::path& temp_path) {
  auto held = road.registry->lock();
  if (!held) return std::unexpected(registry_unusable_text);
  // Asked under the lock, which also covers the insertion and the generation read. A clean-up
  // therefore runs either before all of this or after it, and then finds the job in the set and
  // deletes nothing.
  if (road.lifecycle_hold()) return std::unexpected("账号访问已停止，未开始导出");
  // Comes before the insertion, so a failure leaves no entry behind that would block later
  // clean-ups.
  if (!create_private_dir(dir)) return std::unexpected("无法建立成果临时目录");
  (*held)->jobs.insert(temp_path.native());
  return Registration{(*held)->generation};
}

// The finisher's share of one job, kept so the command can run it itself when no thread starts.
struct Finisher {
  ExportJobRegistry* registry;
  std::filesystem::path temp_path;
  LifecycleHold lifecycle_hold;
  CompletionReceiver completion;
  std::uint64_t generation;
  HandOverSender hand_over;

  // Moves both channel ends out, so it can do its work only once.
  void run() {
    finish_export_job(*registry, temp_path, lifecycle_hold, std::move(completion), generation, std::move(hand_over));
  }
};

// Starts the finisher, then hands the job to the window's thread. True when the job was handed over.
bool start_job(const PrintRoad& road, const std::filesystem::path& temp_path, std::uint64_t generation,
               HandOverSender hand_over) {
  auto [completion_sender, completion_receiver] = make_one_shot<bool>();
  // Shared with the thread's function, so that a failed thread start still leaves the channel ends
  // here for the fallback below.
  auto finisher = std::make_shared<Finisher>(Finisher{
      road.registry, temp_path, road.lifecycle_hold, std::move(completion_receiver), generation, std::move(hand_over)});
  try {
    std::thread([finisher] { finisher->run(); }).detach();
  } catch (const std::system_error&) {
    // With the job never handed over, the finisher sees its channel closed and only clears the entry.
    completion_sender = CompletionSender();
    // This would block forever with the completion sender still open, since receive waits for a
    // value or a closed channel.
    finisher->run();
    return false;
  }
  // Gives up this function's share, so the finisher's data lives only as long as its thread needs
  // it.
  finisher.reset();
  return road.start_pdf_job(temp_path, std::move(completion_sender));
}

std::expected<std::vector<std::uint8_t>, std::string> read_pdf(const std::filesystem::path& temp_path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(temp_path, error);
  if (error) return std::unexpected(pdf_unreadable_text);
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > max_pdf_bytes) return std::unexpected("PDF文件过大，请改用Word导出");

  std::ifstream file(temp_path, std::ios::binary);
  if (!file) return std::unexpected(pdf_unreadable_text);
  std::vector<std::uint8_t> bytes(size);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A short count means the file shrank or a read failed; a partial PDF must not be saved.
  if (static_cast<std::uintmax_t>(file.gcount()) != size) return std::unexpected(pdf_unreadable_text);

  constexpr std::string_view magic = "%PDF-";
  // The size test comes first because std::equal would read five bytes even from a shorter file.
  if (bytes.size() < magic.size() || !std::equal(magic.begin(), magic.end(), bytes.begin())) {
    return std::unexpected("PDF文件格式无效");
  }
  return bytes;
}

std::expected<void, std::string> save_pdf(const PrintRoad& road, std::uint64_t generation,
                                          const std::filesystem::path& destination,
                                          const std::vector<std::uint8_t>& bytes) {
  auto held = road.registry->lock();
  if (!held) return std::unexpected(registry_unusable_text);
  // The lock stays held while the file is written, so a clean-up waits for the save to end and
  // cannot advance the generation after this check.
  if ((*held)->generation != generation || road.lifecycle_hold()) return std::unexpected("账号访问已停止，未保存文件");
  return save_file_atomically(destination, bytes);
}

// From the hand-over on: wait, read, check, save.
std::expected<std::string, std::string> collect_pdf(const PrintRoad& road, HandOverReceiver hand_over,
                                                    const std::filesystem::path& temp_path, std::uint64_t generation,
                                                    const std::filesystem::path& destination) {
  // A timeout and a channel closed without a value both read as false.
  const bool handed_over = hand_over.receive_for(road.render_limit).value_or(false);
  // Stop receiving at once, so a late finisher knows nobody will read the file.
  hand_over = HandOverReceiver();
  if (!handed_over) return std::unexpected("PDF生成未完成或账号访问已停止，未保存文件");
  const auto bytes = read_pdf(temp_path);
  if (!bytes) return std::unexpected(bytes.error());
  CORVALA_TRY(save_pdf(road, generation, destination, *bytes));
  return "saved";
}

std::expected<std::string, std::string> save_as_pdf(const PrintRoad& road) {
  const auto address_before = read_page_address(road);
  if (!address_before) return std::unexpected(address_before.error());

  const auto chosen = road.choose_save_location(
      {.default_name = "Selvane成果.pdf", .filter_name = "PDF 文档", .filter_extension = "pdf"});
  if (!chosen) return std::unexpected("保存窗口未能打开");
  // The outer layer tells whether the dialog worked, the inner one whether a place was chosen.
  // Closing it without a choice is a normal answer, not an error.
  if (!*chosen) return "cancelled";

  const auto address_after = read_page_address(road);
  if (!address_after) return std::unexpected(address_after.error());
  // The job renders whatever page is shown at that time, so a page changed while the dialog was
  // open would end up in a file chosen for another one.
  if (*address_after != *address_before) return std::unexpected("页面已切换，请在目标成果重新保存PDF");

  const auto destination = location_to_path(**chosen);
  if (!destination) return std::unexpected(location_unusable_text);
  const auto dir = export_cache_dir(road.install_data_dir);
  if (!dir) return std::unexpected(dir.error());
  CORVALA_TRY(check_cache_dir(*dir));

  const auto temp_path = *dir / temp_pdf_file_name();
  // Once registered, the job leaves the set through finish_export_job, which is why start_job runs
  // it even when no thread can be made.
  const auto registration = register_job(road, *dir, temp_path);
  if (!registration) return std::unexpected(registration.error());

  auto [hand_over_sender, hand_over_receiver] = make_one_shot<bool>();
  if (!start_job(road, temp_path, registration->generation, std::move(hand_over_sender))) {
    return std::unexpected(pdf_not_started_text);
  }
  auto answer = collect_pdf(road, std::move(hand_over_receiver), temp_path, registration->generation, *destination);
  std::error_code ignored;
  // Runs after success and failure alike. It also catches a hand-over sent after the wait ran out
  // but before the receiver closed, when the finisher leaves the file to this function.
  std::filesystem::remove(temp_path, ignored);
  return answer;
}

}  // namespace

std::expected<std::string, std::string> native_print_result(const PrintRoad& road, const std::string& task_id,
                                                            PrintWith print_with) {
  // Stands before both ways of printing, so an unconfirmed result opens no window and starts no
  // job.
  CORVALA_TRY(confirm_result_text(road.request_gate, task_id));
  if (print_with == PrintWith::system_dialog) {
    if (!road.request_print_dialog()) return std::unexpected("打印窗口未能打开");
    return "opened";
  }
  return save_as_pdf(road);
}

}  // namespace corvala::exports
