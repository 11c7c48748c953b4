/*
 * Keeps the process's one progress record, which the installation writes and readers receive as
 * copies. The setters all go through change, which holds the mutex, and the free functions forward
 * to the shared record.
 */
#include "update/update_progress.h"

#include <algorithm>
#include <limits>

namespace corvala::update {
namespace {

UpdateProgressRecord& process_record() {
  // Built on first use; the language makes that initialisation safe between threads.
  static UpdateProgressRecord record;
  return record;
}

}  // namespace

void UpdateProgressRecord::change(const std::function<void(UpdateProgress&)>& change_fields) {
  std::lock_guard lock(mutex_);
  if (damaged_) return;
  try {
    // Working on a copy keeps a half-made change out of progress_. The callback runs with the
    // mutex held, so it must not call the record again.
    UpdateProgress changed = progress_;
    change_fields(changed);
    progress_ = std::move(changed);
  } catch (...) {
    // The exception stops here, and nothing sets the flag back.
    damaged_ = true;
  }
}

void UpdateProgressRecord::set(const std::string& phase, std::uint64_t downloaded, std::uint64_t total) {
  change([&](UpdateProgress& p) {
    p.phase = phase;
    p.downloadedBytes = downloaded;
    p.totalBytes = total;
  });
}

void UpdateProgressRecord::set_total(std::uint64_t total) {
  change([&](UpdateProgress& p) { p.totalBytes = total; });
}

void UpdateProgressRecord::add(std::uint64_t count) {
  change([&](UpdateProgress& p) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    // Compared by subtraction because the sum itself could wrap. With total 100 and 90 downloaded,
    // adding 20 gives 110, stored as 100; while the total is 0 the count stays 0.
    std::uint64_t sum = p.downloadedBytes > max - count ? max : p.downloadedBytes + count;
    p.downloadedBytes = std::min(p.totalBytes, sum);
  });
}

UpdateProgress UpdateProgressRecord::snapshot() const {
  std::lock_guard lock(mutex_);
  if (damaged_) return UpdateProgress{};
  return progress_;
}

void set_update_progress(const std::string& phase, std::uint64_t downloaded, std::uint64_t total) {
  process_record().set(phase, downloaded, total);
}

void set_update_total(std::uint64_t total) { process_record().set_total(total); }

void add_update_progress(std::uint64_t count) { process_record().add(count); }

UpdateProgress snapshot_update_progress() { return process_record().snapshot(); }

nlohmann::ordered_json update_progress_to_json(const UpdateProgress& progress) {
  nlohmann::ordered_json json;
  json["phase"] = progress.phase;
  json["downloadedBytes"] = progress.downloadedBytes;
  json["totalBytes"] = progress.totalBytes;
  return json;
}

}  // namespace corvala::update
