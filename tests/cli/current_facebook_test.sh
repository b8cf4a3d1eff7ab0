#!/bin/sh
# current_facebook_test.sh CLI - `--api current upload facebook FILE --page NAME --auto-consent`
# publishes on that Page through today's Graph API, and `demo --api current` includes Facebook.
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

run demo --api current
[ "$status" = 0 ] || fail "demo: exit $status: $(cat "$work/out" "$work/err")"
grep -Eq "^  facebook: https://www.facebook.com/[0-9]+/videos/[0-9]+/ \(in a browser: http://127.0.0.1:[0-9]+/videos/facebook/[0-9]+/watch\)$" \
  "$work/out" || fail "demo published nothing on Facebook: $(cat "$work/out")"
echo "demo --api current includes Facebook"
