#!/usr/bin/env bash
# Checks bench/bundle/measure.sh on made-up build folders: random bytes, which brotli cannot shrink,
# stand for scripts of a known compressed size, and zeros for scripts that are large only raw.
# Usage: bench/bundle/measure_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A build folder whose index.html loads `$1` (or nothing for "-"), then files as name:KiB:random|zeros.
make_build() {
  local dir=$scratch/build-$RANDOM$RANDOM loads=$1
  shift
  mkdir -p "$dir/assets"
  if [[ $loads == - ]]; then
    echo '<!DOCTYPE html><html><head></head><body></body></html>' >"$dir/index.html"
  else
    echo "<!DOCTYPE html><html><head><script type=\"module\" crossorigin src=\"/assets/$loads\"></script></head></html>" >"$dir/index.html"
  fi
  for spec in "$@"; do
    IFS=: read -r name kib kind <<<"$spec"
    if [[ $kind == random ]]; then head -c $((kib * 1024)) /dev/urandom; else head -c $((kib * 1024)) /dev/zero; fi >"$dir/assets/$name"
  done
  echo "$dir"
}

failures=0
# expected outcome | what index.html loads | files | the line the outcome must print
check() {
  local expected=$1 loads=$2 files=$3 line=$4 dir output status=0
  # shellcheck disable=SC2086 # the files are words on purpose
  dir=$(make_build "$loads" $files)
  output=$("$here/measure.sh" "$dir" 2>&1) || status=$?
  if [[ $expected == pass && $status -ne 0 ]] || [[ $expected == fail && $status -eq 0 ]] ||
    ! grep -qF -- "$line" <<<"$output"; then
    echo "FAILED: $expected, loads $loads, files $files: wanted a line with \"$line\", exit $status:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

check pass first.js "first.js:220:random later.js:10:random" "first.js (first script)"
check fail first.js "first.js:232:random later.js:1:random" "over budget: the first script, brotli"
# The first script is the one index.html loads, whatever the names.
check pass main.js "main.js:10:random index-x.js:229:random" "main.js (first script)"
check fail first.js "first.js:200:random later.js:29:random worker.js:29:random" "over budget: all scripts, brotli"
check fail first.js "first.js:900:zeros later.js:56:zeros" "over budget: all scripts, raw"
check fail - "first.js:10:random" "should load exactly one script"
check fail gone.js "first.js:10:random" "which is not in"

if ((failures > 0)); then exit 1; fi
echo "measure.sh: every case as expected"
