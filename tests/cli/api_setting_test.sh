#!/bin/sh
# api_setting_test.sh - a generation setting the library does not know makes the command fail and
# name the setting and its value; the service's own setting wins over ONLINEUPLOAD_API.
cli=$1
. "$(dirname "$0")/lib.sh"
unset ONLINEUPLOAD_API ONLINEUPLOAD_API_DAILYMOTION

for setting in "ONLINEUPLOAD_API=bogus" "ONLINEUPLOAD_API_DAILYMOTION=Classic"; do
  status=0
  env "$setting" "$cli" limits dailymotion >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "$setting: exit $status"
  grep -q "$setting names no API generation: use classic or current" "$work/err" ||
    fail "$setting: $(cat "$work/err")"
done

status=0
ONLINEUPLOAD_API=bogus ONLINEUPLOAD_API_DAILYMOTION=classic "$cli" limits dailymotion \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "own classic over an unknown ONLINEUPLOAD_API: exit $status $(cat "$work/err")"
grep -q "largest file: *2147483648 bytes" "$work/out" || fail "classic limits: $(cat "$work/out")"
echo "an unknown generation setting is named; the service's own setting wins"

# --api chooses for every service, over both variables, given before or after the sub-command.
for args in "--api classic limits dailymotion" "limits dailymotion --api classic"; do
  status=0
  # shellcheck disable=SC2086
  ONLINEUPLOAD_API=bogus ONLINEUPLOAD_API_DAILYMOTION=current "$cli" $args \
    >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] || fail "$args: exit $status $(cat "$work/err")"
  grep -q "largest file: *2147483648 bytes" "$work/out" || fail "$args: $(cat "$work/out")"
done
status=0
"$cli" --api bogus limits dailymotion >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "--api bogus: exit $status"
grep -q -- "--api: bogus not in {classic,current}" "$work/err" || fail "--api bogus: $(cat "$work/err")"
echo "--api chooses the generation over the variables"
status=0
ONLINEUPLOAD_API_DAILYMOTION=classic "$cli" --api current limits dailymotion \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "--api current: exit $status $(cat "$work/err")"
grep -q "largest file: *4000000000 bytes" "$work/out" || fail "--api current: $(cat "$work/out")"
