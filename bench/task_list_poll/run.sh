#!/usr/bin/env bash
# A member's home polling a list of 50,000 tasks (about 4.6 MB): the page's stalls and CPU per poll
# while the list comes back unchanged, and while one field of one task changes at every poll.
# Run by hand:
#   bench/task_list_poll/run.sh chromium [rounds] [<label>=<built page folder> ...]
#       the page built from this tree ("this"), taking turns with the pages named, in headless Chromium
#   bench/task_list_poll/run.sh app      the release test build under a virtual display
# The build folder of the app is $CORVALA_BENCH_BUILD (default build-release).
set -euo pipefail
cd "$(dirname "$0")/../.."
case "${1:-chromium}" in
  chromium)
    source bench/page_build.sh
    node bench/task_list_poll/chromium.mjs "${2:-3}" "this=$CORVALA_WEB_DIST" "${@:3}"
    ;;
  app)
    source bench/release_build.sh
    xvfb-run -a dbus-run-session -- node bench/task_list_poll/app.mjs "$CORVALA_APP"
    ;;
  *)
    echo "usage: $0 chromium [rounds] [<label>=<built page folder> ...] | app" >&2
    exit 2
    ;;
esac
