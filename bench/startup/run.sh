#!/usr/bin/env bash
# Builds the application's release test build and the minimal window, then runs the start-up
# benchmark under a virtual display. Run by hand: bench/startup/run.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench-startup
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TEST_BUILD=ON >/dev/null
cmake --build "$build" --target corvala-native
cc -O2 -o "$build/minimal_window" bench/startup/minimal_window.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
(cd tests && npm ci --no-audit --no-fund >/dev/null)
CORVALA_APP="$PWD/$build/corvala-native" xvfb-run -a dbus-run-session -- \
  node bench/startup/startup.mjs "$PWD/$build/corvala-native" "$PWD/$build/minimal_window" "${1:-9}" 2>/dev/null
