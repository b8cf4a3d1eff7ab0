#!/bin/sh
# youtube_category_test.sh CLI - `upload youtube --category` takes an id in any letter case or
# the name `categories` prints, and uploads with the service's id; an unknown one is a usage
# error (exit 2) naming the valid ones, before any sign-in or byte of the file is sent. --json
# escapes a C1 control character of the title.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox

run login youtube --auto-consent
[ "$status" = 0 ] || fail "login: exit $status: $(cat "$work/err")"
head -c 100000 /dev/urandom >"$work/clip.mp4"
for given in film "Film & Animation" FILM; do
  run upload youtube "$work/clip.mp4" --title "category $given" --category "$given"
  [ "$status" = 0 ] || fail "--category '$given': exit $status: $(cat "$work/err")"
  curl -s "${dashboard}videos.json" | tr "{" "\n" | grep -A1 -F "\"title\":\"category $given\"" |
    grep -q '"category":"Film"' || fail "--category '$given' did not arrive as Film"
done

run upload youtube "$work/clip.mp4" --category Film --json --title "$(printf 'c1 \302\205 title')"
[ "$status" = 0 ] || fail "upload --json: exit $status: $(cat "$work/err")"
grep -qF '"title":"c1 \u0085 title"' "$work/out" || fail "--json printed a C1 control: $(cat -v "$work/out")"

before=$(video_count youtube)
run upload youtube "$work/clip.mp4" --category Flim
[ "$status" = 2 ] || fail "unknown category: exit $status: $(cat "$work/err")"
grep -q 'unknown YouTube category "Flim"' "$work/err" || fail "unknown category: $(cat "$work/err")"
grep -q 'Film (Film & Animation), Autos (Autos & Vehicles)' "$work/err" ||
  fail "the valid categories are not named: $(cat "$work/err")"
! grep -q '%' "$work/err" || fail "the file was sent: $(cat "$work/err")"
[ "$(video_count youtube)" = "$before" ] || fail "an upload with an unknown category was kept"
echo "youtube: categories by id in any case or by name; an unknown one refused before sending"
