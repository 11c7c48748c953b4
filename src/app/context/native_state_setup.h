#pragma once
// The set-up hook: builds the managed state once, on the main thread, when the window exists.

#include <expected>
#include <functional>
#include <string>

#include "app/context/host_operations.h"
#include "app/context/native_state.h"
#include "common/https_client.h"
#include "secure_store/credential_slot.h"

namespace corvala::app {

inline constexpr const char* platform_word = "windows";
inline constexpr const char* install_dir_unavailable_text = "无法读取安装版目录";

struct NativeSetupInputs {
  std::string service_address;         // the compiled-in https address of the service
  std::string application_identifier;  // the configured identifier
  secure_store::SharedStore credential_store;
  common::TransportSettings transport;
  HostOperations host;
};

// Never fails towards its caller: the first failing step's text becomes the state instead of a context.
// A device identifier that cannot be prepared gives a restricted context, not a failure.
NativeState setup_native_state(const NativeSetupInputs& inputs);

}  // namespace corvala::app
