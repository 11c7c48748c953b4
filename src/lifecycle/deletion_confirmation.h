#pragma once
// What every lifecycle command does once the service has confirmed an account deletion: record it as
// accepted with its clean-up due, then run the local clean-up before answering.

#include "backend/native_response.h"
#include "lifecycle/lifecycle_context.h"
#include "secure_store/lifecycle_record.h"

namespace corvala::lifecycle {

// `record` is the loaded record holding the confirmed deletion; `confirmed_answer` is what the command
// answers when the clean-up finished. The caller holds the lifecycle lock.
backend::NativeResponse settle_confirmed_deletion(const LifecycleContext& context, secure_store::LifecycleRecord record,
                                                  backend::NativeResponse confirmed_answer);

}  // namespace corvala::lifecycle
