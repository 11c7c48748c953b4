#!/bin/sh
# The characters a text's reading walks and reads, and the readers it starts, when its items miss
# their deadlines: the page's reader with a stand-in worker in the test's thread, on a report of N
# sections (a piece each), for every pattern of misses of web/src/ui/markdown/reading_misses.test.ts.
# Usage: bench/reader_misses/run.sh [sections, comma-separated; default 40,80,160]
set -eu
cd "$(dirname "$0")/../../web"
READING_MISSES_SECTIONS="${1:-40,80,160}" npx vitest run src/ui/markdown/reading_misses.test.ts 2>&1 |
  grep -o '| [0-9].*|'
