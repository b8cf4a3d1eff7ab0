#!/bin/sh
# pasted_sign_in_test.sh CLI - the sign-in with a person at the browser: `login` prints the sign-in
# address and reads what the browser reached; here curl is the browser. Facebook: a pasted
# address that is not the answer gets a hint, the answer signs in, a refusal exits 1. YouTube:
# just the code from the result page signs in and is stored.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox
connect=""
for entry in $(echo "$ONLINEUPLOAD_CONNECT_TO" | tr ',' ' '); do connect="$connect --connect-to $entry"; done
browse() { curl -s --cacert "$ONLINEUPLOAD_CA_BUNDLE" $connect "$@"; }

# Plays the browser for a sign-in address: the consent page, then the link chosen; prints the
# address the link leads to.
# (The Location header as sent: curl names no redirect to an address of another scheme.)
answer_for() {
  origin=$(echo "$1" | sed 's|^\(https*://[^/]*\).*|\1|')
  link=$(browse "$1" | grep -o "id=\"$2[^\"]*\" href=\"[^\"]*\"" | head -n 1 |
    sed 's/.*href="//;s/"$//;s/&amp;/\&/g')
  [ -n "$link" ] || fail "no $2 link on the consent page of $1"
  browse -o /dev/null -w '%header{location}' "$origin$link"
}

facebook_allow() {
  echo "https://www.facebook.com/some/other/page"
  answer_for "$1" allow
}
facebook_deny() { answer_for "$1" deny; }
youtube_code() {  # the code the result page shows, without its title
  browse "$(answer_for "$1" allow)" | sed -n 's/.*id="code"[^>]*value="\([^"]*\)".*/\1/p'
}

sign_in facebook www.facebook.com facebook_allow
[ "$status" = 0 ] || fail "pasted sign-in: exit $status: $(cat "$work/err")"
grep -q "That is not Facebook's answer yet" "$work/err" || fail "a wrong address got no hint"
grep -q '^Signed in to Facebook' "$work/out" || fail "no word of the sign-in: $(cat "$work/out")"
sign_in facebook www.facebook.com facebook_deny
[ "$status" = 1 ] || fail "refused sign-in: exit $status"
grep -q 'the sign-in to Facebook was refused' "$work/err" || fail "refusal: $(cat "$work/err")"

if [ -d "$(dirname "$0")/../../sandbox/services/youtube" ]; then
  sign_in youtube accounts.google.com youtube_code
  [ "$status" = 0 ] || fail "YouTube sign-in with a bare code: exit $status: $(cat "$work/err")"
  grep -q '"youtube"' "$XDG_CONFIG_HOME/onlineupload/tokens.json" || fail "no YouTube token stored"
  echo "youtube: signed in with the bare code"
else
  echo "youtube part skipped: the YouTube emulation is not in this tree"
fi
# Today's Vimeo with a redirect address the browser hands over: the whole address is asked for
# (a bare code carries no state), and it signs in.
vimeo_allow() { answer_for "$1" allow; }
ONLINEUPLOAD_API_VIMEO=current ONLINEUPLOAD_VIMEO_REDIRECT_URI=vimeoe41b7d90c3a25f68d1e09b4c7a36f2d5://auth \
  sign_in vimeo api.vimeo.com vimeo_allow
[ "$status" = 0 ] || fail "today's Vimeo pasted sign-in: exit $status: $(cat "$work/err")"
! grep -q "just the code" "$work/err" || fail "today's Vimeo offers a bare code: $(cat "$work/err")"
grep -q '^Signed in to Vimeo' "$work/out" || fail "no word of the Vimeo sign-in: $(cat "$work/out")"
echo "pasted sign-in: hint for a wrong address, signed in with the answer (or a bare code), refusal exits 1"
