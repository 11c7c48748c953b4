#!/usr/bin/env bash
# Size of a built interface's script bundle and stylesheet: raw, gzip -9 and brotli at its best
# quality (the form the asset table stores, one file at a time). The script bundle is every script
# file together. Fails when the bundle is over its budget: 913 KiB raw, 230 KiB brotli.
# Usage: bench/bundle/measure.sh <the interface's build folder>
set -euo pipefail
out=${1:?usage: measure.sh <the interface build folder>}
row() { printf '%-32s %10s %10s %10s\n' "$@"; }
sizes() { echo "$(stat -c %s "$1") $(gzip -9c "$1" | wc -c) $(brotli -c -q 11 "$1" | wc -c)"; }
row file raw gzip brotli
raw=0 gz=0 br=0
for file in "$out"/assets/*.js; do
  read -r r g b < <(sizes "$file")
  row "$(basename "$file")" "$r" "$g" "$b"
  raw=$((raw + r)) gz=$((gz + g)) br=$((br + b))
done
row "script bundle" "$raw" "$gz" "$br"
# Bytes as KiB to a tenth, in the shell's own arithmetic.
kib() { echo "$(($1 * 10 / 1024 / 10)).$(($1 * 10 / 1024 % 10))"; }
printf '%-32s %10s %10s %10s  KiB\n' "" "$(kib "$raw")" "$(kib "$gz")" "$(kib "$br")"
for file in "$out"/assets/*.css; do
  read -r r g b < <(sizes "$file")
  row "$(basename "$file") (stylesheet)" "$r" "$g" "$b"
done
budget=0
if ((raw > 913 * 1024)); then echo "over budget: $raw bytes raw, at most $((913 * 1024))"; budget=1; fi
if ((br > 230 * 1024)); then echo "over budget: $br bytes brotli, at most $((230 * 1024))"; budget=1; fi
exit $budget
