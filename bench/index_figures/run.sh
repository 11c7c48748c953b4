#!/usr/bin/env bash
# The background index of a result read in pieces: from the opening, when every note and reference
# link in view is drawn as a whole reading draws it (the top, the middle after a jump, the end with
# its list of notes), when the chapter list is shown and complete, and the index's own time, for
# reports with a note and a reference in every paragraph (1.1 M and 0.55 M characters, one shape), a
# text of 2,000 chapters and the everyday report of 7 MiB; then the ratio of the two reports' index
# times. One table on a quiet machine, then one under ../shared/tools/with-load. Run by hand:
#   bench/index_figures/run.sh [app|chromium] [limit s] [rounds]
#     app       the release test build (bench/release_build.sh, in $CORVALA_BENCH_BUILD, default
#               build-release) under a virtual display; with $CORVALA_APP set, that build as it is
#     chromium  the built page in headless Chromium
#   limit: how long a case is followed from its opening (default 60); rounds: per text (default 3)
#   $INDEX_FIGURES_CASES: the cases by number, e.g. "1,2"; $INDEX_FIGURES_LOAD: quiet, loaded or
#   both (default); $WITH_LOAD: the load command (default ../shared/tools/with-load).
set -euo pipefail
cd "$(dirname "$0")/../.."
mode=${1:-app}
limit=${2:-60}
rounds=${3:-3}
with_load=${WITH_LOAD:-../shared/tools/with-load}
case "$mode" in
  chromium)
    source bench/page_build.sh
    measure() { "$@" node bench/index_figures/chromium.mjs "$CORVALA_WEB_DIST" "$limit" "$rounds"; }
    ;;
  app)
    [ -n "${CORVALA_APP:-}" ] || source bench/release_build.sh
    measure() { "$@" xvfb-run -a dbus-run-session -- node bench/index_figures/app.mjs "$CORVALA_APP" "$limit" "$rounds"; }
    ;;
  *)
    echo "usage: $0 [app|chromium] [limit s] [rounds]" >&2
    exit 2
    ;;
esac
loads=${INDEX_FIGURES_LOAD:-both}
if [ "$loads" != loaded ]; then echo "## quiet"; measure; fi
if [ "$loads" != quiet ]; then echo "## under $with_load"; measure "$with_load"; fi
