#pragma once

namespace corvala::app {

// The life of the process: assembles the application, builds its context, opens the window "main"
// and runs the event loop. Returns 101 when the start failed (with the reason on standard error);
// otherwise the process ends inside, with the loop's exit code, without waiting for running tasks.
int run_app(int argc, char** argv);

}  // namespace corvala::app
