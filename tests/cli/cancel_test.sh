#!/bin/sh
# cancel_test.sh CLI SERVICE LANDED - Ctrl-C during an upload: the command exits 130, says so,
# prints no address, and the sandbox holds no new video of the service.
cli=$1
service=$2
. "$(dirname "$0")/lib.sh"
require_landed "$service" "$3"
start_sandbox

run categories "$service" --json
category=$(sed -n 's/^[^[]*\[{"id":"\([^"]*\)".*/\1/p' "$work/out")
head -c 4000000 /dev/urandom >"$work/clip.mp4"
before=$(video_count "$service")
"$cli" upload "$service" "$work/clip.mp4" --auto-consent --max-rate 200k \
  ${category:+--category "$category"} >"$work/out" 2>"$work/err" </dev/null &
pid=$!
for _ in $(seq 1 150); do
  grep -Eq "^$service +[1-9][0-9]?% " "$work/err" && break
  sleep 0.1
done
grep -Eq "^$service +[1-9][0-9]?% " "$work/err" || fail "no progress before Ctrl-C: $(cat "$work/err")"
kill -INT "$pid"
set +e
wait "$pid"
status=$?
set -e
[ "$status" = 130 ] || fail "exit $status after Ctrl-C: $(cat "$work/err")"
grep -q 'upload cancelled' "$work/err" || fail "no word of the cancellation: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "a cancelled upload printed $(cat "$work/out")"
sleep 0.5
[ "$(video_count "$service")" = "$before" ] || fail "the sandbox holds a new $service video"
echo "$service: Ctrl-C during the upload: exit 130, no new video"
