#!/bin/sh
# sandbox_cut_test.sh CLI - `onlineupload sandbox --cut-upload PATH:BYTES` cuts the first transfer
# to PATH, and today's Vimeo upload resumes from the session's offset to a byte-exact video;
# options the sandbox cannot take are refused as wrong usage.
cli=$1
. "$(dirname "$0")/lib.sh"
for bad in "--cut-upload nonsense" "--cut-upload /files/:many" "--hostile nosuch" \
  "--idle-timeout 100000"; do
  run sandbox $bad
  [ "$status" = 2 ] || fail "sandbox $bad: exit $status: $(cat "$work/err")"
done

start_sandbox --cut-upload /files/:300000 --max-connections 8 --idle-timeout 5
head -c 1000000 /dev/urandom >"$work/clip.mp4"
run --api current upload vimeo "$work/clip.mp4" --title "cut and resumed" --auto-consent
[ "$status" = 0 ] || fail "upload: exit $status: $(cat "$work/err")"
id=$(sed -n 's|^https://vimeo\.com/\([0-9]*\)$|\1|p' "$work/out")
[ -n "$id" ] || fail "no page address: $(cat "$work/out")"
grep -q '^HEAD .*/files/' "$work/sandbox.err" || fail "no offset asked after the cut: $(cat "$work/sandbox.err")"
# The sandbox logs a request once it has answered it: the last line may come a moment later.
patches() { grep -c '^PATCH .*/files/' "$work/sandbox.err" || true; }
for _ in $(seq 1 50); do [ "$(patches)" -ge 2 ] && break; sleep 0.1; done
[ "$(patches)" = 2 ] || fail "not one cut transfer and one resumed: $(grep '/files/' "$work/sandbox.err")"
curl -s -o "$work/stored" "${dashboard}videos/vimeo/$id/file"
cmp -s "$work/clip.mp4" "$work/stored" || fail "the stored video differs from the file"
echo "a transfer cut by the sandbox resumed to the same bytes"
