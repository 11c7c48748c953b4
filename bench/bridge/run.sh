#!/usr/bin/env bash
# Builds the application's release test build and measures the command bridge's round trip in the
# real web view under a virtual display. Run by hand: bench/bridge/run.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench-bridge
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TEST_BUILD=ON >/dev/null
cmake --build "$build" --target corvala-native
(cd tests && npm ci --no-audit --no-fund >/dev/null)
# An unlocked keyring: without one the Secret Service would wait for a password prompt at start.
CORVALA_APP="$PWD/$build/corvala-native" xvfb-run -a dbus-run-session -- scripts/with-keyring \
  node bench/bridge/bridge_roundtrip.mjs "${1:-31}" 2>/dev/null
