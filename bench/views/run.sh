#!/usr/bin/env bash
# Builds the application's release test build, then runs the view benchmark under a virtual display.
# Run by hand: bench/views/run.sh [rounds] [idle s]. The build folder is $CORVALA_BENCH_BUILD
# (default build-release); the fake service listens on a free port given to the application in its
# environment.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/release_build.sh
xvfb-run -a dbus-run-session -- node bench/views/views.mjs "${1:-5}" "${2:-2}"
