#pragma once
// The installation's progress, written by the installation and polled by the interface.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace corvala::update {

struct UpdateProgress {
  std::string phase = "idle";  // "idle", "checking", "downloading" or "installing"
  std::uint64_t downloadedBytes = 0;
  std::uint64_t totalBytes = 0;
};

// One record behind one mutex. When a writer fails while holding the mutex the record counts as
// damaged: writes are ignored from then on and snapshots answer the initial value.
class UpdateProgressRecord {
 public:
  void set(const std::string& phase, std::uint64_t downloaded, std::uint64_t total);
  void set_total(std::uint64_t total);
  // downloadedBytes = min(totalBytes, downloadedBytes + count), the sum saturating instead of wrapping.
  void add(std::uint64_t count);
  UpdateProgress snapshot() const;

  // Runs a change of the fields under the mutex; a change that throws damages the record.
  void change(const std::function<void(UpdateProgress&)>& change_fields);

 private:
  mutable std::mutex mutex_;
  UpdateProgress progress_;
  bool damaged_ = false;
};

// The process-wide record and its operations.
void set_update_progress(const std::string& phase, std::uint64_t downloaded, std::uint64_t total);
void set_update_total(std::uint64_t total);
void add_update_progress(std::uint64_t count);
UpdateProgress snapshot_update_progress();

// {"phase", "downloadedBytes", "totalBytes"} in that order.
nlohmann::ordered_json update_progress_to_json(const UpdateProgress& progress);

}  // namespace corvala::update
