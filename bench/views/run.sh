#!/usr/bin/env bash
# Builds the application's release test build, then runs the view benchmark under a virtual display.
# Run by hand: bench/views/run.sh [rounds] [idle s]. The build folder is $CORVALA_BENCH_BUILD
# (default build-release); the fake service listens on a free port given to the application in its
# environment.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${CORVALA_BENCH_BUILD:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TEST_BUILD=ON >/dev/null
cmake --build "$build" -j2 --target corvala-native
scripts/make-test-certs "$build/test-certs"
[ -d tests/node_modules ] || (cd tests && npm ci --no-audit --no-fund >/dev/null)
export CORVALA_APP="$PWD/$build/corvala-native"
xvfb-run -a dbus-run-session -- node bench/views/views.mjs "${1:-5}" "${2:-2}"
