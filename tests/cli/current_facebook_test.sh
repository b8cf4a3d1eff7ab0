#!/bin/sh
# current_facebook_test.sh CLI - `--api current upload facebook FILE --page NAME --auto-consent`
# publishes on that Page through today's Graph API and keeps the sign-in for the next command, and
# `demo --api current` includes Facebook.
cli=$1
. "$(dirname "$0")/lib.sh"
unset ONLINEUPLOAD_API ONLINEUPLOAD_API_FACEBOOK ONLINEUPLOAD_FACEBOOK_PAGE
start_sandbox
head -c 200000 /dev/urandom >"$work/clip.mp4"
bike_shop=108813476200934

run --api current upload facebook "$work/clip.mp4" --page "Demo Bike Shop" --auto-consent \
  --title "Caf\303\251 &%"
[ "$status" = 0 ] || fail "upload: exit $status: $(cat "$work/out" "$work/err")"
grep -Eq "^https://www.facebook.com/$bike_shop/videos/[0-9]+/$" "$work/out" ||
  fail "no Page video address: $(cat "$work/out")"
videos=$(curl -s "${dashboard}videos.json")
echo "$videos" | grep -q "\"account\":\"$bike_shop\"" || fail "not the Page's video: $videos"
echo "$videos" | grep -q '"generation":"current"' || fail "not through today's API: $videos"
echo "upload --page published on the Page named"

# The long-lived user token was kept (0600, never printed): the next upload signs in from it.
store="$XDG_CONFIG_HOME/onlineupload/tokens.json"
[ "$(stat -c %a "$store")" = 600 ] || fail "token file mode $(stat -c %a "$store")"
token=$(sed -n 's/.*"refresh_token": *"\([^"]*\)".*/\1/p' "$store")
[ -n "$token" ] || fail "no Facebook token in $(cat "$store")"
! grep -qF "$token" "$work/out" "$work/err" || fail "upload printed the token"
run --api current upload facebook "$work/clip.mp4" --page "Demo Bike Shop" --title "kept $$"
[ "$status" = 0 ] || fail "upload from the kept sign-in: exit $status: $(cat "$work/err")"
curl -s "${dashboard}videos.json" | grep -qF "\"title\":\"kept $$\"" ||
  fail "the sandbox holds no video from the kept sign-in"
run --api current logout facebook
[ "$status" = 0 ] && grep -q 'forgotten' "$work/out" || fail "logout: $(cat "$work/out")"
echo "the Facebook sign-in is kept between commands"

run demo --api current
[ "$status" = 0 ] || fail "demo: exit $status: $(cat "$work/out" "$work/err")"
grep -Eq "^  facebook: https://www.facebook.com/[0-9]+/videos/[0-9]+/ \(in a browser: http://127.0.0.1:[0-9]+/videos/facebook/[0-9]+/watch\)$" \
  "$work/out" || fail "demo published nothing on Facebook: $(cat "$work/out")"
echo "demo --api current includes Facebook"
