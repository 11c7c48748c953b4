#pragma once
// The steps between recording an account deletion and answering it at which the crash test kills
// the process that runs it.

#include <array>
#include <cstddef>
#include <string_view>

namespace corvala::test {

struct CrashPoint {
  std::string_view name;
  std::size_t lifecycle_write = 0;  // the n-th write of the lifecycle record (0: none)
  bool before_write = false;        // before that write reaches the store, else once it is done
  bool on_the_wire = false;         // killed by the service while it holds the request
  bool in_web_view = false;         // while the web view clears its browsing data
  bool before_answer = false;       // with the answer made but not yet given
  bool reaches_service = true;      // the service has received the deletion by then
};

// Lifecycle record writes of a confirmed deletion: 1 the operation, 2 its acceptance, 3 the clean-up
// marked due, 4 the clean-up finished.
inline constexpr std::array crash_points{
    CrashPoint{
        .name = "BeforeTheOperationIsRecorded", .lifecycle_write = 1, .before_write = true, .reaches_service = false},
    CrashPoint{.name = "OperationRecorded", .lifecycle_write = 1, .reaches_service = false},
    CrashPoint{.name = "RequestOnTheWire", .on_the_wire = true},
    CrashPoint{.name = "ConfirmationReceived", .lifecycle_write = 2, .before_write = true},
    CrashPoint{.name = "AcceptanceRecorded", .lifecycle_write = 2},
    CrashPoint{.name = "CleanupMarkedDue", .lifecycle_write = 3},
    CrashPoint{.name = "ClearingBrowsingData", .in_web_view = true},
    CrashPoint{.name = "CleanupFinished", .lifecycle_write = 4},
    CrashPoint{.name = "AnswerReady", .before_answer = true},
};

// Runs the deletion to its answer: the control that the helper works when nothing kills it.
inline constexpr CrashPoint no_crash{.name = "Completes"};

inline const CrashPoint* find_crash_point(std::string_view name) {
  if (name == no_crash.name) return &no_crash;
  for (const CrashPoint& point : crash_points) {
    if (point.name == name) return &point;
  }
  return nullptr;
}

}  // namespace corvala::test
