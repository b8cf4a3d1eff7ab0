#!/bin/sh
# demo_test.sh CLI SERVICES... - `onlineupload demo` exits 0 and publishes on every service given
# (those whose emulation is in this tree) with progress, and names the dashboard.
# DEMO_ARGUMENTS: more arguments for the demo (e.g. --api current).
cli=$1
shift
. "$(dirname "$0")/lib.sh"
# shellcheck disable=SC2086
run demo ${DEMO_ARGUMENTS:-}
[ "$status" = 0 ] || fail "demo: exit $status: $(cat "$work/out" "$work/err")"
for service in "$@"; do
  grep -Eq "^  $service: https?://.* \(in a browser: http://127.0.0.1:[0-9]+/videos/$service/.*/watch\)$" "$work/out" ||
    fail "demo published nothing on $service: $(cat "$work/out")"
  grep -Eq "^$service +100% " "$work/err" || fail "no progress for $service: $(cat "$work/err")"
  case ${DEMO_ARGUMENTS:-} in
  *"--api current"*)
    grep -Eiq "^$service \(today's API\)$" "$work/out" || fail "$service not on today's API"
    ;;
  esac
done
grep -q '^dashboard: http://127.0.0.1:' "$work/out" || fail "no dashboard address"
echo "demo: published on $*"
