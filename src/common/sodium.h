#pragma once
// libsodium must be initialised once before its random source or its encoders are used.

namespace corvala::common {

// Initialises libsodium on first use; safe to call from any thread. Aborts when the library cannot start,
// since without it the process has no safe random source.
void ensure_sodium();

}  // namespace corvala::common
