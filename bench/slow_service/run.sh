#!/usr/bin/env bash
# Builds the application's release test build and measures, in the real web view under a virtual
# display and against the fake service, how commands fare while requests wait on a slow service and
# while an 8 MiB reply is delivered. Run by hand: bench/slow_service/run.sh [runs]
# CORVALA_BENCH_BUILD names the build folder; CORVALA_BENCH_PORT the loopback port the build reaches
# the fake service on (the tests read it back from the build's cache), so a run beside the test
# suites uses a port of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${CORVALA_BENCH_BUILD:-build-bench-slow}
port=()
if [[ -n ${CORVALA_BENCH_PORT:-} ]]; then port=("-DCORVALA_TEST_SERVICE_PORT=$CORVALA_BENCH_PORT"); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TEST_BUILD=ON "${port[@]}" >/dev/null
cmake --build "$build" --target corvala-native
(cd tests && npm ci --no-audit --no-fund >/dev/null)
scripts/make-test-certs "$build/test-certs" >/dev/null
# An unlocked keyring: without one the Secret Service would wait for a password prompt at start.
CORVALA_APP="$PWD/$build/corvala-native" CORVALA_TEST_CERTS="$PWD/$build/test-certs" \
  xvfb-run -a dbus-run-session -- scripts/with-keyring node bench/slow_service/slow_service.mjs "${1:-5}" 2>/dev/null
