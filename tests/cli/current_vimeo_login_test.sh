#!/bin/sh
# current_vimeo_login_test.sh CLI - Vimeo on today's API against a sandbox process: `login
# --auto-consent` keeps the access token in the token store (0600, never printed), a later
# `upload` signs in from it without a browser, and `logout` forgets it.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox
export ONLINEUPLOAD_API_VIMEO=current

store="$XDG_CONFIG_HOME/onlineupload/tokens.json"
run login vimeo --auto-consent
[ "$status" = 0 ] || fail "login: exit $status: $(cat "$work/err")"
grep -q 'the sign-in is kept' "$work/out" || fail "login does not say it keeps the sign-in"
[ "$(stat -c %a "$store")" = 600 ] || fail "token file mode $(stat -c %a "$store")"
token=$(sed -n 's/.*"refresh_token": *"\([^"]*\)".*/\1/p' "$store")
[ -n "$token" ] || fail "no Vimeo token in $(cat "$store")"
! grep -qF "$token" "$work/out" "$work/err" || fail "login printed the token"

head -c 200000 /dev/urandom >"$work/clip.mp4"
run upload vimeo "$work/clip.mp4" --title "kept sign-in $$" --privacy public
[ "$status" = 0 ] || fail "upload without a browser: exit $status: $(cat "$work/err")"
grep -Eq '^https://vimeo\.com/[0-9]+$' "$work/out" || fail "no page address: $(cat "$work/out")"
curl -s "${dashboard}videos.json" | grep -qF "\"title\":\"kept sign-in $$\"" ||
  fail "the sandbox holds no such video"

# Today's Vimeo names the account and takes the unlisted privacy.
run whoami vimeo
[ "$status" = 0 ] && grep -q 'Demo User' "$work/out" || fail "whoami: exit $status: $(cat "$work/out" "$work/err")"
run upload vimeo "$work/clip.mp4" --title "unlisted $$" --privacy unlisted
[ "$status" = 0 ] || fail "an unlisted upload: exit $status: $(cat "$work/err")"
curl -s "${dashboard}videos.json" | sed 's/},{"service"/}\n{"service"/g' |
  grep -F "\"title\":\"unlisted $$\"" | grep -qF '"privacy":"unlisted"' ||
  fail "the video is not unlisted: $(curl -s "${dashboard}videos.json")"

# The classic uploader keeps nothing: the stored token is not offered to it.
ONLINEUPLOAD_API_VIMEO=classic run upload vimeo "$work/clip.mp4" --title classic
[ "$status" != 0 ] || fail "the classic upload signed in without a browser"

run logout vimeo
[ "$status" = 0 ] && grep -q 'forgotten' "$work/out" || fail "logout: $(cat "$work/out")"
! grep -q '"vimeo"' "$store" || fail "the token stayed stored"
echo PASS
