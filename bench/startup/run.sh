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
# A test build trusts the certificate authority in its own folder (the path is compiled in): each
# further build gets this build's certificates, so that every application trusts the one fake service.
for other in "$@"; do
  mkdir -p "$(dirname "$other")/test-certs"
  cp -a "$build/test-certs/." "$(dirname "$other")/test-certs/"
done
xvfb-run -a dbus-run-session -- scripts/with-keyring \
  node bench/startup/startup.mjs "$PWD/$build/minimal_window" "$runs" "$CORVALA_APP" "$@" 2>/dev/null
