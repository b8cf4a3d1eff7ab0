#!/bin/sh
# pasted_sign_in_test.sh CLI - the sign-in with a person at the browser: `login facebook` prints
# the sign-in address and reads what the browser reached; here curl is the browser. A pasted
# address that is not the answer is refused with a hint, the answer signs in, a refusal exits 1.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox
connect=""
for entry in $(echo "$ONLINEUPLOAD_CONNECT_TO" | tr ',' ' '); do connect="$connect --connect-to $entry"; done
browse() { curl -s --cacert "$ONLINEUPLOAD_CA_BUNDLE" $connect "$@"; }

# Plays the browser for the address the command printed: the consent page, then the link chosen.
answer_for() {
  link=$(browse "$1" | grep -o "id=\"$2[^\"]*\" href=\"[^\"]*\"" | head -n 1 |
    sed 's/.*href="//;s/"$//;s/&amp;/\&/g')
  [ -n "$link" ] || fail "no $2 link on the consent page of $1"
  browse -o /dev/null -w '%{redirect_url}' "https://www.facebook.com$link"
}

sign_in() {  # sign_in CHOICE: runs `login facebook`, pastes a wrong address, then the answer
  mkfifo "$work/in"
  "$cli" login facebook <"$work/in" >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>"$work/in"
  for _ in $(seq 1 100); do
    grep -q 'https://www.facebook.com/dialog/oauth' "$work/err" && break
    sleep 0.1
  done
  address=$(grep -o 'https://www.facebook.com/dialog/oauth[^ ]*' "$work/err" | head -n 1)
  [ -n "$address" ] || fail "login printed no sign-in address: $(cat "$work/err")"
  echo "https://www.facebook.com/some/other/page" >&3
  answer_for "$address" "$1" >&3
  echo >&3
  exec 3>&-
  set +e
  wait "$pid"
  status=$?
  set -e
  rm -f "$work/in"
}

sign_in allow
[ "$status" = 0 ] || fail "pasted sign-in: exit $status: $(cat "$work/err")"
grep -q "That is not Facebook's answer yet" "$work/err" || fail "a wrong address got no hint"
grep -q '^Signed in to Facebook' "$work/out" || fail "no word of the sign-in: $(cat "$work/out")"
sign_in deny
[ "$status" = 1 ] || fail "refused sign-in: exit $status"
grep -q 'the sign-in to Facebook was refused' "$work/err" || fail "refusal: $(cat "$work/err")"
echo "pasted sign-in: hint for a wrong address, signed in with the answer, refusal exits 1"
