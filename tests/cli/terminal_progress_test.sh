#!/bin/sh
# terminal_progress_test.sh CLI - on a terminal the progress bar is redrawn in place (carriage
# return, bar, erase to the end of the line) while the upload runs, with no rate before one was
# measured, and ends with one line feed.
cli=$1
. "$(dirname "$0")/lib.sh"
if ! command -v script >/dev/null; then
  echo "SKIPPED: script(1) is not installed (util-linux)"
  exit 77
fi
start_sandbox
head -c 3000000 /dev/urandom >"$work/clip.mp4"
script -qec "'$cli' upload facebook '$work/clip.mp4' --auto-consent --max-rate 1M 2>&1" /dev/null \
  >"$work/tty" </dev/null || fail "upload on a terminal failed: $(cat "$work/tty")"
cr=$(printf '\r')
esc=$(printf '\033')
redraws=$(tr '\r' '\n' <"$work/tty" | grep -Ec "^facebook +[0-9]*% \[[# ]*\] .*${esc}\[K" || true)
[ "$redraws" -ge 4 ] || fail "the bar was drawn $redraws times: $(cat -v "$work/tty")"
first=$(tr '\r' '\n' <"$work/tty" | grep -E "^facebook +[0-9]*% " | head -n 1)
echo "$first" | grep -Eq -- " --  ETA --${esc}\[K\$" || fail "a rate before any was measured: $(echo "$first" | cat -v)"
grep -Eq "${cr}facebook 100% \[########################\]  2\.9 MiB / 2\.9 MiB .*ETA 0:00${esc}\[K${cr}\$" \
  "$work/tty" || fail "no full bar at the end: $(cat -v "$work/tty")"
grep -q '^http://www.facebook.com/video/video.php?v=[0-9]*' "$work/tty" || fail "no page address"
echo "terminal: the bar was redrawn $redraws times in place"
