#!/usr/bin/env bash
# Builds the interface for production and measures its bundle against the budget (measure.sh).
# Usage: bench/bundle/run.sh [output folder, default web/dist]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../web"
out=$(realpath -m "${1:-dist}")
npx vite build --outDir "$out" --emptyOutDir >/dev/null
"$here/measure.sh" "$out"
