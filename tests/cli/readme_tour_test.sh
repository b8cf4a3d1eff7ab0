#!/bin/sh
# readme_tour_test.sh CLI README - the README's tour of the command, as written: the first
# terminal's lines start the sandbox, the second terminal's lines run in order in an empty
# directory (each must succeed), with `onlineupload` this build's command.
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")  # the tour runs elsewhere
readme=$2
. "$(dirname "$0")/lib.sh"
start_tour_sandbox "$readme"
{
  echo 'set -e'
  echo 'onlineupload() { "$cli" "$@"; }'
  readme_commands "$readme" "## A tour of the command against the sandbox" 2
} >"$work/terminal2.sh"
mkdir "$work/tree"
set +e
(cd "$work/tree" && cli=$cli work=$work sh "$work/terminal2.sh" >"$work/out" 2>"$work/err" </dev/null)
status=$?
set -e
[ "$status" = 0 ] || fail "a line of the tour failed (exit $status): $(tail -5 "$work/err")"
[ "$(head -c 8 "$work/tree/clip.mp4" | tail -c 4)" = ftyp ] || fail "the tour's clip.mp4 is no MP4 file"
[ "$(video_count facebook)" = 1 ] || fail "the tour published $(video_count facebook) Facebook videos"
[ "$(video_count youtube)" = 1 ] || fail "the tour published $(video_count youtube) YouTube videos"
added=$(grep '^Added video ' "$work/out" || true)
echo "$added" | grep -Eq '^Added video [A-Za-z0-9_-]+ to playlist [A-Za-z0-9]+\.$' ||
  fail "the playlist line of the tour says: $added"
! grep -q '"youtube"' "$XDG_CONFIG_HOME/onlineupload/tokens.json" ||
  fail "the tour's logout left the YouTube sign-in"
echo "README tour: every line of it ran against the sandbox"
