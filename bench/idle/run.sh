#!/usr/bin/env bash
# Builds the application's release test build and the minimal window, then runs the idle benchmark
# under a virtual display. Run by hand: bench/idle/run.sh [rounds] [settle s] [window s]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TEST_BUILD=ON >/dev/null
cmake --build "$build" -j2 --target corvala-native
scripts/make-test-certs "$build/test-certs"
cc -O2 -o "$build/minimal_window" bench/startup/minimal_window.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
[ -d tests/node_modules ] || (cd tests && npm ci --no-audit --no-fund >/dev/null)
CORVALA_APP="$PWD/$build/corvala-native" xvfb-run -a dbus-run-session -- \
  node bench/idle/idle.mjs "$PWD/$build/corvala-native" "$PWD/$build/minimal_window" "${1:-3}" "${2:-10}" "${3:-60}"
