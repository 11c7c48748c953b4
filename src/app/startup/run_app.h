#pragma once

namespace corvala::app {

// The life of the process: assembles the application, builds its context, opens the window "main"
// and runs the event loop. Returns the exit code: 0 when the window closed, 101 when the start failed
// (with the reason on standard error).
int run_app(int argc, char** argv);

}  // namespace corvala::app
