#!/usr/bin/env bash
# The Markdown worker's memory per million characters of a whole reading (the figure behind
# `WHOLE_CHARS` in web/src/ui/limits.ts): builds the reader as the worker is built, then
# reads texts of 0.25, 0.5 and 1 million characters of a few shapes, each in a Node process of its
# own. Run by hand: bench/reading_memory/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
VITE_CONFIG_NATIVE_IGNORE_WARNING=true node bench/reading_memory/build.mjs "$out"
echo "load at the start: $(cat /proc/loadavg)"
node bench/reading_memory/measure.mjs "$out"
echo "load at the end: $(cat /proc/loadavg)"
