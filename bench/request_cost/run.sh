#!/usr/bin/env bash
# Builds the application's release test build and measures the CPU of one page request under a
# virtual display. Run by hand: bench/request_cost/run.sh [rounds] [calls] [<label>=<earlier build>], or
# bench/request_cost/run.sh profile [calls] [frames|dwarf] to record where the calls' CPU goes (profile.mjs).
# An earlier build (for example one made from an older commit) alternates with this one round by round,
# and the table gives the ratio of each to the first. The build folder is $CORVALA_BENCH_BUILD (default
# build-release); the fake service listens on a free port given to the application in its environment.
# REQUEST_COST_BRIDGE_ONLY=1 measures an inline command through the same bridge instead (page_calls.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/release_build.sh
if [ "${1:-}" = profile ]; then
  xvfb-run -a dbus-run-session -- node bench/request_cost/profile.mjs "$CORVALA_APP" "$PWD/$build/request-profile" "${2:-3000}" "${3:-frames}"
  exit
fi
earlier=()
[ -n "${3:-}" ] && earlier=("$3")
xvfb-run -a dbus-run-session -- \
  node bench/request_cost/request_cost.mjs "${1:-5}" "${2:-600}" "${earlier[@]}" "this=$CORVALA_APP"
