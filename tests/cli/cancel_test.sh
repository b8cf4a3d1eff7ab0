#!/bin/sh
# cancel_test.sh CLI - Ctrl-C during an upload: the command exits 130, says so, and the sandbox
# holds no new video.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox

head -c 4000000 /dev/urandom >"$work/clip.mp4"
before=$(video_count)
"$cli" upload facebook "$work/clip.mp4" --auto-consent --max-rate 200k >"$work/out" 2>"$work/err" </dev/null &
pid=$!
for _ in $(seq 1 150); do
  grep -Eq '^facebook +[1-9][0-9]?% ' "$work/err" && break
  sleep 0.1
done
grep -Eq '^facebook +[1-9][0-9]?% ' "$work/err" || fail "no progress before Ctrl-C: $(cat "$work/err")"
kill -INT "$pid"
set +e
wait "$pid"
status=$?
set -e
[ "$status" = 130 ] || fail "exit $status after Ctrl-C: $(cat "$work/err")"
grep -q 'upload cancelled' "$work/err" || fail "no word of the cancellation: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "a cancelled upload printed $(cat "$work/out")"
sleep 0.5
[ "$(video_count)" = "$before" ] || fail "the sandbox holds a new video after the cancellation"
echo "Ctrl-C: exit 130, no new video"
