#!/usr/bin/env bash
# Builds the application's release test build (bench/release_build.sh, in $CORVALA_BENCH_BUILD,
# default build-release) and the minimal window, then runs the start-up benchmark under a virtual
# display. Further test builds given after the runs (another tree's, say) are measured in the same
# rounds, against the first. Run by hand: bench/startup/run.sh [runs] [another test build...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/release_build.sh
cc -O2 -o "$build/minimal_window" bench/startup/minimal_window.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
runs=${1:-9}
shift || true
share_test_certs "$@"
xvfb-run -a dbus-run-session -- scripts/with-keyring \
  node bench/startup/startup.mjs "$PWD/$build/minimal_window" "$runs" "$CORVALA_APP" "$@" 2>/dev/null
