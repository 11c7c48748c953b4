/*
 * Drops one variable from the process environment; an absent one is no error.
 */
#include "app/startup/process_environment.h"

#include <cstdlib>

namespace corvala::app {

void clear_secret_leaking_environment() { ::unsetenv("SSLKEYLOGFILE"); }

}  // namespace corvala::app
