#!/bin/sh
# current_api_test.sh CLI - `--api current` against a sandbox process for Dailymotion: login keeps
# its own sign-in beside the classic one, limits are the documented ones, categories, whoami and
# an upload published with its channel; the variable and the option agree.
cli=$1
. "$(dirname "$0")/lib.sh"
unset ONLINEUPLOAD_API ONLINEUPLOAD_API_DAILYMOTION
start_sandbox
store="$XDG_CONFIG_HOME/onlineupload/tokens.json"

run login dailymotion --auto-consent
[ "$status" = 0 ] || fail "classic login: exit $status: $(cat "$work/err")"
run --api current login dailymotion --auto-consent
[ "$status" = 0 ] || fail "login: exit $status: $(cat "$work/err")"
grep -q '"dailymotion/current"' "$store" || fail "no sign-in of today's API stored: $(cat "$store")"
grep -q '"dailymotion":' "$store" || fail "the classic sign-in was replaced: $(cat "$store")"

run limits dailymotion --api current --json
[ "$status" = 0 ] || fail "limits: exit $status: $(cat "$work/err")"
grep -q '^{"max_bytes":4000000000.0,"max_seconds":7200.0,"service":"dailymotion"}$' "$work/out" ||
  fail "limits: $(cat "$work/out")"

ONLINEUPLOAD_API_DAILYMOTION=current run categories dailymotion --json
[ "$status" = 0 ] || fail "categories: exit $status: $(cat "$work/err")"
grep -q '"id":"news","name":"News"' "$work/out" || fail "categories: $(cat "$work/out")"

run --api current whoami dailymotion --json
[ "$status" = 0 ] || fail "whoami: exit $status: $(cat "$work/err")"
grep -q '"display_name":"Demo User"' "$work/out" || fail "whoami: $(cat "$work/out")"
grep -q '"user_name":"x1d3m0u"' "$work/out" || fail "whoami: $(cat "$work/out")"

head -c 300000 /dev/urandom >"$work/clip.mp4"
run --api current upload dailymotion "$work/clip.mp4" --title "today's $$" --category News \
  --privacy public
[ "$status" = 0 ] || fail "upload: exit $status: $(cat "$work/err")"
page=$(cat "$work/out")
case $page in https://www.dailymotion.com/video/x*) ;; *) fail "upload printed: $page" ;; esac
id=${page##*/}
curl -s "${dashboard}videos.json" | sed 's/},{"service"/\n/g' | grep "\"id\":\"$id\"" |
  grep -q '"generation":"current"' ||
  fail "the sandbox holds no video $id of today's API: $(curl -s "${dashboard}videos.json")"

run --api current upload dailymotion "$work/clip.mp4" --title "no channel"
[ "$status" = 2 ] || fail "an upload without a category: exit $status"
grep -q "Dailymotion needs a category" "$work/err" || fail "no category: $(cat "$work/err")"
echo "dailymotion on today's API: login, limits, categories, whoami, upload"
