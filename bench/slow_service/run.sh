#!/usr/bin/env bash
# Builds the application's release test build and measures, in the real web view under a virtual
# display and against the fake service, how commands fare while requests wait on a slow service and
# while an 8 MiB reply is delivered. Run by hand: bench/slow_service/run.sh [runs]
# CORVALA_BENCH_BUILD names the build folder; the fake service takes a free port, so a run beside the
# test suites does not collide with them.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${CORVALA_BENCH_BUILD:-build-bench-slow}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TEST_BUILD=ON >/dev/null
cmake --build "$build" --target corvala-native
(cd tests && npm ci --no-audit --no-fund >/dev/null)
scripts/make-test-certs "$build/test-certs" >/dev/null
# An unlocked keyring: without one the Secret Service would wait for a password prompt at start.
CORVALA_APP="$PWD/$build/corvala-native" CORVALA_TEST_CERTS="$PWD/$build/test-certs" \
  xvfb-run -a dbus-run-session -- scripts/with-keyring node bench/slow_service/slow_service.mjs "${1:-5}" 2>/dev/null
