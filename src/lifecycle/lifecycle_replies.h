#pragma once
// The lifecycle commands' own refusals that more than one command answers.

#include "backend/native_replies.h"
#include "backend/native_response.h"

namespace corvala::lifecycle {

// 503 NATIVE_STORAGE_UNAVAILABLE with "outcomeUnknown" false: the record could not be read or written,
// and nothing was sent for this call.
inline backend::NativeResponse storage_unavailable_reply() {
  return backend::lifecycle_error_reply(backend::reply_code::storage_unavailable,
                                        backend::reply_text::storage_unavailable, backend::Outcome::known);
}

}  // namespace corvala::lifecycle
