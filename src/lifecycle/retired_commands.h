#pragma once
// The device-recovery and device-repair commands that this platform no longer offers: fixed refusals
// that touch no lock, record, credential, flag or network.

#include <string>

#include "backend/native_replies.h"
#include "backend/native_response.h"

namespace corvala::lifecycle {

inline constexpr const char* repair_device_refused_text =
    "请重新打开账号安全恢复入口，原设备ID和密码不能代替系统保护凭据。";

// The answer of native_register_recovery, native_verify_original, native_request_recovery,
// native_recovery_status and native_complete_recovery: the 410 reply with code DEVICE_BINDING_RETIRED.
backend::NativeResponse retired_recovery_answer();

// The failure of native_repair_device.
std::string repair_device_failure();

}  // namespace corvala::lifecycle
