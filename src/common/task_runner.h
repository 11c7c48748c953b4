#pragma once
// Work handed to a worker thread: the caller returns at once and nobody waits for the task.

#include <functional>

namespace corvala::common {

using TaskRunner = std::function<void(std::function<void()>)>;

}  // namespace corvala::common
