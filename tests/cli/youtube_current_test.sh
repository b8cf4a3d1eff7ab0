#!/bin/sh
# youtube_current_test.sh CLI - the command on today's YouTube (ONLINEUPLOAD_API_YOUTUBE=current)
# against a sandbox process: login --auto-consent through the loopback listener, an upload with a
# category id, a playlist created and the video added to it.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox
export ONLINEUPLOAD_API_YOUTUBE=current

run login youtube --auto-consent
[ "$status" = 0 ] || fail "login: exit $status: $(cat "$work/err")"
grep -q '"youtube/current"' "$XDG_CONFIG_HOME/onlineupload/tokens.json" || fail "no stored sign-in"

run limits youtube --json
[ "$status" = 0 ] || fail "limits: exit $status: $(cat "$work/err")"
grep -q '^{"max_bytes":274877906944.0,"max_seconds":900.0,"service":"youtube"}$' "$work/out" ||
  fail "limits: $(cat "$work/out")"

head -c 3000000 /dev/urandom >"$work/clip.mp4"
run categories youtube --json
grep -q '"id":"22","name":"People & Blogs"' "$work/out" || fail "categories: $(cat "$work/out" "$work/err")"
run upload youtube "$work/clip.mp4" --title "today's cli" --tags cli,test --category 22 \
  --privacy unlisted
[ "$status" = 0 ] || fail "upload: exit $status: $(cat "$work/err")"
page=$(cat "$work/out")
case $page in https://www.youtube.com/watch?v=*) ;; *) fail "upload printed $page" ;; esac
curl -s "${dashboard}videos.json" | grep -qF "\"title\":\"today's cli\"" || fail "no such video"

run playlist create "today's list"
[ "$status" = 0 ] || fail "playlist create: exit $status: $(cat "$work/err")"
playlist=$(tail -n 1 "$work/out")
case $playlist in PL*) ;; *) fail "playlist create printed $playlist" ;; esac
# Video ids may start with "-": the ids follow "--".
run playlist add -- "$playlist" "${page#*v=}"
[ "$status" = 0 ] || fail "playlist add: exit $status: $(cat "$work/err")"
run playlist add -- "$playlist" nosuchvideo
[ "$status" = 1 ] || fail "adding an unknown video: exit $status"
# Not the classic feed's verdict: today's playlists are not in it.
grep -qF "could not be added to the YouTube playlist $playlist: YouTube refused it" "$work/err" ||
  fail "adding an unknown video: $(cat "$work/err")"
# A refusal names the service's own reason.
run upload youtube "$work/clip.mp4" --title "a <b> title" --category 1
[ "$status" = 1 ] || fail "a title YouTube refuses: exit $status"
grep -qF "YouTube said: The request metadata specifies an invalid video title. (invalidTitle)" \
  "$work/err" || fail "the refusal does not say why: $(cat "$work/err")"
echo "youtube (current): login, upload $page, playlist $playlist, a refusal with its reason"
