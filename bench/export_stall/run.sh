#!/usr/bin/env bash
# The page's longest stall while a Word export is handed to the save command (the bridge's message
# and the bytes in it), in headless Chromium. Run by hand: bench/export_stall/run.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node bench/export_stall/build.mjs "$out"
echo "load at the start: $(cat /proc/loadavg)"
node bench/export_stall/measure.mjs "$out/bench.js" "${1:-5}"
echo "load at the end: $(cat /proc/loadavg)"
