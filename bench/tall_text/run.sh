#!/usr/bin/env bash
# Texts of one-character paragraphs of 1, 2 and 2.8 M characters (TALL_TEXT_SIZES, in characters,
# to choose others) in the built page in headless Chromium: the height the scroller asks of the page
# and End's time to the text's last line. Run by hand from anywhere: bench/tall_text/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/page_build.sh
node bench/tall_text/chromium.mjs "$CORVALA_WEB_DIST"
