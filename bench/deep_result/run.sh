#!/usr/bin/env bash
# Opens the results of cases.mjs (nested far too deep, one very long line, the shapes whose reading,
# drawing or printing held the window, an ordinary result of 10 KB) in the real application (release
# test build) and reports when the beginning is on screen, when the last line is after a jump to the
# end, the page's longest stall while it opens, over the three polls that follow and while it prints,
# and the most memory of the application's processes, and where a case asks, when its chapter list
# is known and its first entry drawn; then prints the cases marked for it and saves those marked as
# PDF; then the places of place_cases.mjs (conversation messages, step outputs and notes,
# candidates, the course's archive, a growing and a changing result) alike; then each text of
# cases.mjs as the only content of a bare page in the same engine (bench/startup/minimal_window.c).
# Run by hand:
#   bench/deep_result/run.sh [limit s]
# The ordinary result beside pages of earlier commits, in Chromium: ordinary_chromium.mjs; where the
# page's thread goes while a result opens, in Chromium: profile_chromium.mjs.
# The build folder is $CORVALA_BENCH_BUILD (default build-release); $DEEP_RESULT_CASES and
# $DEEP_RESULT_PLACES pick cases and places.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/release_build.sh
minimal="$(dirname "$CORVALA_APP")/minimal_window"
cc -O2 -o "$minimal" bench/startup/minimal_window.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
limit="${1:-60}"
echo "load at the start: $(cat /proc/loadavg)"
xvfb-run -a dbus-run-session -- node bench/deep_result/app.mjs "$CORVALA_APP" "$limit"
xvfb-run -a dbus-run-session -- node bench/deep_result/app.mjs "$CORVALA_APP" "$limit" print
xvfb-run -a dbus-run-session -- node bench/deep_result/app.mjs "$CORVALA_APP" "$limit" pdf
xvfb-run -a dbus-run-session -- node bench/deep_result/places.mjs "$CORVALA_APP" "$limit"
xvfb-run -a dbus-run-session -- node bench/deep_result/bare_page.mjs "$minimal" 1
echo "load at the end: $(cat /proc/loadavg)"
