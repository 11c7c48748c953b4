#pragma once
// The record of PDF jobs in flight, shared by the print command, the job finisher and the
// export cache clean-up. One lock guards the set of temporary PDF paths and the generation
// counter; a holder that fails while holding it breaks the registry for good, since its
// contents can no longer be trusted.

#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace corvala::exports {

class ExportJobRegistry {
 public:
  struct Contents {
    std::unordered_set<std::string> jobs;  // temporary PDF paths of the jobs in flight
    std::uint64_t generation = 0;          // advanced only by the export cache clean-up
  };

  // The registry held locked; marks the registry broken when released during a failure.
  class Held {
   public:
    Held(Held&& other) noexcept = default;
    Held& operator=(Held&&) = delete;
    ~Held();

    Contents& operator*() { return registry_->contents_; }
    Contents* operator->() { return &registry_->contents_; }

   private:
    friend class ExportJobRegistry;
    explicit Held(ExportJobRegistry& registry);

    ExportJobRegistry* registry_;
    std::unique_lock<std::mutex> lock_;
    int failures_at_entry_;
  };

  // Waits for the lock; nothing when the registry is broken (the lock is then released again).
  std::optional<Held> lock();

 private:
  std::mutex mutex_;
  bool broken_ = false;
  Contents contents_;
};

// The process's one registry, created on first use.
ExportJobRegistry& export_job_registry();

inline constexpr const char* registry_unusable_text = "成果导出状态不可用";

}  // namespace corvala::exports
