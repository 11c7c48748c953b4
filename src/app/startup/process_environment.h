#pragma once
// The process environment as this program lets its libraries see it.

namespace corvala::app {

// Removes the variables through which the environment could make a library give secrets away, such as
// libcurl's "SSLKEYLOGFILE" (every TLS session key written to a file). Call it first thing, while the
// process has one thread and before libcurl starts.
void clear_secret_leaking_environment();

}  // namespace corvala::app
