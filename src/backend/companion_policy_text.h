#pragma once

#include <string_view>

namespace corvala::backend {

// The companion request policy as JSON text, compiled into the program.
extern const std::string_view companion_policy_text;

}  // namespace corvala::backend
