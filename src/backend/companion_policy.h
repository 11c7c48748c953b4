#pragma once
// The embedded request policy of a companion client: the (method, path) pairs it may send. It
// applies only while a client's `companion_policy_enabled` is set, which this system never does.

#include "backend/native_response.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvala::backend {

struct IosCompanionRequest {
  std::string method;
  std::string path;
};

struct IosCompanionPolicy {
  std::vector<IosCompanionRequest> allowedRequests;
  std::string deniedMessage;
};

// The policy read from the text compiled into the program, once per process. A text that does
// not read is a build fault: the first use ends the program.
const IosCompanionPolicy& companion_policy();

// Nothing when the pair is listed (method and path compared byte for byte, the path without its
// query); otherwise the 403 refusal {"error": deniedMessage} to answer without sending.
std::optional<NativeResponse> check_companion_policy(std::string_view path, std::string_view method);

}  // namespace corvala::backend
