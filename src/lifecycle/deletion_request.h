#pragma once
// The account deletion request: recorded before it is sent, never sent twice. An outcome that never
// arrives leaves the operation stored, to be settled by the status query or the outcome query.

#include <string_view>

#include "backend/native_response.h"
#include "lifecycle/lifecycle_context.h"

namespace corvala::lifecycle {

inline constexpr const char* deletion_input_invalid_text = "请填写当前密码并确认注销共同账号。";
inline constexpr const char* deletion_path = "/api/account/deletion";

// The work of native_request_deletion once the arguments, the window and the managed state were checked.
backend::NativeResponse native_request_deletion(const LifecycleContext& context, std::string_view current_password,
                                                bool confirmed);

}  // namespace corvala::lifecycle
