#include <cstdio>
#include <exception>

#include "app/startup/run_app.h"

// An exception that escapes the run function ends the process like any other start-up failure.
int main(int argc, char** argv) {
  try {
    return corvala::app::run_app(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 101;
  }
}
