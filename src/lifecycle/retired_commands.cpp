/*
 * Answers the retired device commands with fixed values, using no arguments or stored state.
 */
#include "lifecycle/retired_commands.h"

namespace corvala::lifecycle {

backend::NativeResponse retired_recovery_answer() { return backend::binding_retired_reply(); }

std::string repair_device_failure() { return repair_device_refused_text; }

}  // namespace corvala::lifecycle
