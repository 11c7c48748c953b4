#!/usr/bin/env bash
# Builds the application's release test build and the minimal window, then runs the idle benchmark
# under a virtual display. Run by hand: bench/idle/run.sh [rounds] [settle s] [window s] [another test
# build...] (further builds, another tree's say, measured in the same rounds against the first), or
# bench/idle/run.sh profile [seconds] [visited|minimal] to record where the idle time goes (profile.mjs),
# or bench/idle/run.sh wakes [rounds] [window s] for what one wake-up of the page costs (page_wakes.mjs).
# The build folder is $CORVALA_BENCH_BUILD (default build-release); the fake service listens on a free
# port that the application is given in its environment (CORVALA_TEST_SERVICE_PORT).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/release_build.sh
cc -O2 -o "$build/minimal_window" bench/startup/minimal_window.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
if [ "${1:-}" = wakes ]; then
  xvfb-run -a dbus-run-session -- node bench/idle/page_wakes.mjs "$CORVALA_APP" "${2:-3}" "${3:-120}"
  exit
fi
if [ "${1:-}" = profile ]; then
  binary=$CORVALA_APP
  [ "${3:-}" = minimal ] && binary="$PWD/$build/minimal_window"
  xvfb-run -a dbus-run-session -- node bench/idle/profile.mjs "$binary" "$PWD/$build/idle-profile-${3:-idle}" "${2:-30}" "${3:-}"
  exit
fi
rounds=${1:-3} settle=${2:-10} window=${3:-60}
shift $(($# < 3 ? $# : 3))
share_test_certs "$@"
xvfb-run -a dbus-run-session -- \
  node bench/idle/idle.mjs "$CORVALA_APP" "$PWD/$build/minimal_window" "$rounds" "$settle" "$window" "$@"
