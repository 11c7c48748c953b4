#!/usr/bin/env bash
# Opens the results of cases.mjs (nested far too deep, one very long line, and the shapes whose
# reading or drawing held the window) in the real application (release test build) and reports when
# the last line is on screen and the page's longest stall while it opens and over the three polls that
# follow; then each same text as the only content of a bare page in the same engine
# (bench/startup/minimal_window.c). Run by hand:
#   bench/deep_result/run.sh [limit s]
# The build folder is $CORVALA_BENCH_BUILD (default build-release); $DEEP_RESULT_CASES picks cases.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/release_build.sh
minimal="$(dirname "$CORVALA_APP")/minimal_window"
cc -O2 -o "$minimal" bench/startup/minimal_window.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
xvfb-run -a dbus-run-session -- node bench/deep_result/app.mjs "$CORVALA_APP" "${1:-60}"
xvfb-run -a dbus-run-session -- node bench/deep_result/bare_page.mjs "$minimal" 3
