#!/usr/bin/env bash
# Opens completed results of 1 MiB (11,039 and 5 headings) and 5 MiB and reports when the text is
# on screen, when it is drawn whole, the page's longest stall during the polls that follow, and the
# memory of the process that runs the page. Run by hand:
#   bench/large_result/run.sh app [limit s]       the release test build under a virtual display
#   bench/large_result/run.sh chromium [limit s]  the built page in headless Chromium
# The build folder is $CORVALA_BENCH_BUILD (default build-release).
set -euo pipefail
cd "$(dirname "$0")/../.."
case "${1:-app}" in
  chromium)
    source bench/page_build.sh
    node bench/large_result/chromium.mjs "$CORVALA_WEB_DIST" "${2:-120}"
    ;;
  app)
    source bench/release_build.sh
    xvfb-run -a dbus-run-session -- node bench/large_result/app.mjs "$CORVALA_APP" "${2:-120}"
    ;;
  *)
    echo "usage: $0 app|chromium [limit s]" >&2
    exit 2
    ;;
esac
