#!/usr/bin/env bash
# Size of the interface's script bundle and stylesheet as built for the executable: raw, gzip -9
# and brotli at its best quality (the form the asset table stores).
set -euo pipefail
cd "$(dirname "$0")/../../web"
npm run build --silent >/dev/null
printf '%-28s %10s %10s %10s\n' file raw gzip brotli
for file in dist/assets/*.js dist/assets/*.css; do
  printf '%-28s %10d %10d %10d\n' "$(basename "$file")" "$(stat -c %s "$file")" \
    "$(gzip -9c "$file" | wc -c)" "$(brotli -c -q 11 "$file" | wc -c)"
done
