#!/bin/sh
# login_upload_test.sh CLI SERVICE LANDED - against a sandbox process: `login --auto-consent`,
# then `upload` as a user runs them. Services that keep a refresh token store it (0600 in a 0700
# directory, never printed) and upload from it without a browser; Facebook and Vimeo sign in
# inside the upload process. Checks the progress lines, the page address and the stored video.
cli=$1
service=$2
. "$(dirname "$0")/lib.sh"
require_landed "$service" "$3"
start_sandbox

store="$XDG_CONFIG_HOME/onlineupload/tokens.json"
run login "$service" --auto-consent
[ "$status" = 0 ] || fail "login: exit $status: $(cat "$work/err")"
case $service in
dailymotion | youtube)
  [ -f "$store" ] || fail "login stored no token"
  [ "$(stat -c %a "$store")" = 600 ] || fail "token file mode $(stat -c %a "$store")"
  [ "$(stat -c %a "$(dirname "$store")")" = 700 ] || fail "token directory mode"
  token=$(sed -n 's/.*"refresh_token": *"\([^"]*\)".*/\1/p' "$store")
  [ -n "$token" ] || fail "no refresh token for $service in $(cat "$store")"
  ! grep -qF "$token" "$work/out" "$work/err" || fail "login printed the refresh token"
  sign_in=""
  ;;
*)
  grep -q 'signs in again' "$work/out" || fail "login does not say that it keeps nothing"
  [ ! -f "$store" ] || ! grep -q "\"$service\"" "$store" || fail "a token was stored for $service"
  sign_in="--auto-consent"
  ;;
esac

run limits "$service" --json $sign_in
[ "$status" = 0 ] || fail "limits: exit $status: $(cat "$work/err")"
case $service in  # what each service reports; null where it has no such value
dailymotion) expected='"max_bytes":2147483648.0,"max_seconds":1200.0' ;;
facebook) expected='"max_bytes":[0-9.]*,"max_seconds":[0-9.]*' ;;
vimeo) expected='"max_bytes":[0-9.]*,"max_seconds":null' ;;
youtube) expected='"max_bytes":null,"max_seconds":[0-9.]*' ;;
esac
grep -q "^{$expected,\"service\":\"$service\"}\$" "$work/out" || fail "limits: $(cat "$work/out")"

category=""
run categories "$service" --json
[ "$status" = 0 ] || fail "categories: exit $status: $(cat "$work/err")"
category=$(sed -n 's/^[^[]*\[{"id":"\([^"]*\)".*/\1/p' "$work/out")

head -c 3000000 /dev/urandom >"$work/clip.mp4"
before=$(video_count "$service")
title="cli end-to-end $service $$"
run upload "$service" "$work/clip.mp4" --title "$title" --description "from the cli test" \
  --tags cli,test ${category:+--category "$category"} --privacy public $sign_in
[ "$status" = 0 ] || fail "upload: exit $status: $(cat "$work/err")"
page=$(cat "$work/out")
case $page in http://* | https://*) ;; *) fail "upload printed no page address: $page" ;; esac
[ "$(wc -l <"$work/out")" = 1 ] || fail "stdout holds more than the page address: $page"
grep -Eq "^$service +100% +2\.9 MiB / 2\.9 MiB +[0-9.]+ (B|KiB|MiB|GiB)/s +ETA 0:00$" "$work/err" ||
  fail "no final progress line: $(cat "$work/err")"
[ "$(video_count "$service")" = $((before + 1)) ] || fail "the sandbox holds no new $service video"
curl -s "${dashboard}videos.json" | grep -qF "\"title\":\"$title\"" || fail "the title did not arrive"

connect=""
for entry in $(echo "$ONLINEUPLOAD_CONNECT_TO" | tr ',' ' '); do connect="$connect --connect-to $entry"; done
code=$(curl -s -o /dev/null -w '%{http_code}' --cacert "$ONLINEUPLOAD_CA_BUNDLE" $connect "$page")
[ "$code" = 200 ] || fail "the page $page answers $code"

run upload "$service" "$work/clip.mp4" --json ${category:+--category "$category"} $sign_in
[ "$status" = 0 ] || fail "upload --json: exit $status: $(cat "$work/err")"
grep -q "^{.*\"service\":\"$service\".*\"url\":\"http" "$work/out" || fail "--json: $(cat "$work/out")"
echo "$service: login, upload with progress, page $page"
