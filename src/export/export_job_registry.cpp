#include "export/export_job_registry.h"

namespace corvala::exports {

ExportJobRegistry::Held::Held(ExportJobRegistry& registry)
    : registry_(&registry), lock_(registry.mutex_), failures_at_entry_(std::uncaught_exceptions()) {}

ExportJobRegistry::Held::~Held() {
  // Unwinding past a held lock means the work under it stopped half way.
  if (lock_.owns_lock() && std::uncaught_exceptions() > failures_at_entry_) registry_->broken_ = true;
}

std::optional<ExportJobRegistry::Held> ExportJobRegistry::lock() {
  Held held(*this);
  if (broken_) return std::nullopt;
  return held;
}

ExportJobRegistry& export_job_registry() {
  static ExportJobRegistry registry;
  return registry;
}

}  // namespace corvala::exports
