# shellcheck shell=bash
# Runs commands side by side, each one's output kept apart and printed whole once it ends (in the
# order they were started), so reports do not interleave. Sourced:
#   start_beside <name> <command...>   starts one
#   wait_beside                        waits for all; fails if any failed, after printing every report
beside_reports=$(mktemp -d)
trap 'rm -rf "$beside_reports"' EXIT
beside_names=() beside_runs=()

start_beside() {
  local name=$1
  shift
  "$@" >"$beside_reports/${#beside_runs[@]}" 2>&1 &
  beside_runs+=($!)
  beside_names+=("$name")
}

wait_beside() {
  local failed=0 run status
  for run in "${!beside_runs[@]}"; do
    status=0
    wait "${beside_runs[run]}" || status=$?
    echo "# ${beside_names[run]}: exit status $status"
    cat "$beside_reports/$run"
    ((status == 0)) || failed=1
  done
  beside_names=() beside_runs=()
  return $failed
}
