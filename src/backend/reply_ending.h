#pragma once
// What a reply to an ordinary request says about the account and the session: the gate cleans up after
// a reply that ends either.

#include "backend/native_response.h"

namespace corvala::backend {

enum class Ended { nothing, account, session };

// First rule first: a JSON object whose "code" is "ACCOUNT_DELETED" or "ACCOUNT_DELETION_PENDING" ends
// the account; status 401, or a status query's reply whose "authenticated" is false, ends the session.
// The members are read from the top level alone, however deep the rest of the body nests.
Ended what_ended(const NativeResponse& reply, bool is_status_get);

}  // namespace corvala::backend
