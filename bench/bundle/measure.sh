#!/usr/bin/env bash
# Size of a built interface's scripts and stylesheet: raw, gzip -9 and brotli at its best quality
# (the form the asset table stores, one file at a time). The first script is the one index.html
# loads, which the first screen waits for; the others (the areas' views, workers) load after it.
# Fails when over budget: the first script at most 230 KiB brotli, all scripts together at most
# 256 KiB brotli and 955 KiB raw: what the scripts took once every drawn character of a long result
# is placed at every size, its heights kept within what the engine lays out, a miss re-reads only
# its item and quotes, lazy lists and note definitions are cut where their syntax allows, after
# React's packages were narrowed to what the page uses and the areas' views keyed by place (255.7 KiB
# brotli, 938.1 KiB raw on 2026-12-18), and little more. Steps of `web/vite.config.ts` keep it
# there: elements compiled to `createElement` calls, no preload helper, React's ES-module bindings
# (`src/react_bindings.ts`) and its production files with React DOM given only what it reads
# (`config/react_modules.ts`); without the first three a build of the 2026-12-17 morning's tree was
# 975.5 KiB raw and 251.0 KiB brotli, with them 936.1 and 250.1.
# Usage: bench/bundle/measure.sh <the interface's build folder>
set -euo pipefail
out=${1:?usage: measure.sh <the interface build folder>}
first_budget_br=$((230 * 1024)) all_budget_br=$((256 * 1024)) all_budget_raw=$((955 * 1024))

mapfile -t loaded < <(grep -o '<script[^>]* src="/assets/[^"]*\.js"' "$out/index.html" | sed 's/.* src="\/assets\/\([^"]*\)"/\1/')
if ((${#loaded[@]} != 1)); then
  echo "index.html should load exactly one script from assets/, it loads ${#loaded[@]}: ${loaded[*]:-none}"
  exit 1
fi
first=${loaded[0]}
[[ -f "$out/assets/$first" ]] || { echo "index.html loads assets/$first, which is not in $out"; exit 1; }

row() { printf '%-40s %10s %10s %10s\n' "$@"; }
sizes() { echo "$(stat -c %s "$1") $(gzip -9c "$1" | wc -c) $(brotli -c -q 11 "$1" | wc -c)"; }
# Bytes as KiB to a tenth, in the shell's own arithmetic.
kib() { echo "$(($1 * 10 / 1024 / 10)).$(($1 * 10 / 1024 % 10))"; }
kib_row() { printf '%-40s %10s %10s %10s  KiB\n' "" "$(kib "$1")" "$(kib "$2")" "$(kib "$3")"; }

row file raw gzip brotli
raw=0 gz=0 br=0 first_br=0
for file in "$out"/assets/*.js; do
  read -r r g b < <(sizes "$file")
  name=$(basename "$file")
  if [[ $name == "$first" ]]; then
    row "$name (first script)" "$r" "$g" "$b"
    kib_row "$r" "$g" "$b"
    first_br=$b
  else
    row "$name" "$r" "$g" "$b"
  fi
  raw=$((raw + r)) gz=$((gz + g)) br=$((br + b))
done
row "all scripts" "$raw" "$gz" "$br"
kib_row "$raw" "$gz" "$br"
for file in "$out"/assets/*.css; do
  read -r r g b < <(sizes "$file")
  row "$(basename "$file") (stylesheet)" "$r" "$g" "$b"
done

budget=0
over() { echo "over budget: $1, $3: $2 bytes, at most $4"; budget=1; }
((first_br <= first_budget_br)) || over "the first script" "$first_br" brotli "$first_budget_br"
((br <= all_budget_br)) || over "all scripts" "$br" brotli "$all_budget_br"
((raw <= all_budget_raw)) || over "all scripts" "$raw" raw "$all_budget_raw"
exit $budget
