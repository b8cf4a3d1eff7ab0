#!/bin/sh
# usage_test.sh - what a person gets for a wrong or missing argument (exit 2), for --help (exit 0),
# for a missing file (exit 1, before any sign-in) and for a damaged token store (exit 1, the file
# left as it was).
cli=$1
. "$(dirname "$0")/lib.sh"

run upload nosuchservice file.mp4
[ "$status" = 2 ] || fail "unknown service: exit $status"
grep -q 'unknown service nosuchservice' "$work/err" || fail "unknown service: $(cat "$work/err")"
run upload facebook
[ "$status" = 2 ] || fail "missing file argument: exit $status"
run upload facebook file.mp4 --privacy secret
[ "$status" = 2 ] || fail "unknown privacy: exit $status"
run frobnicate
[ "$status" = 2 ] || fail "unknown command: exit $status"
for command in login upload limits categories playlist whoami logout sandbox demo; do
  run "$command" --help
  [ "$status" = 0 ] || fail "$command --help: exit $status"
done
run login --help
grep -q 'Facebook.s sign-in always uses the built-in application id' "$work/out" ||
  fail "login --help does not say that Facebook's application id is built in"
grep -q 'OU_<SERVICE>_CLIENT_ID' "$work/out" || fail "login --help names no credential variables"

run upload facebook "$work/no-such-video.mp4" --auto-consent
[ "$status" = 1 ] || fail "missing file: exit $status"
grep -q "cannot upload $work/no-such-video.mp4: No such file or directory" "$work/err" ||
  fail "missing file: $(cat "$work/err")"

mkdir -p "$XDG_CONFIG_HOME/onlineupload"
printf '{"tokens": {"youtube": ' >"$XDG_CONFIG_HOME/onlineupload/tokens.json"
cp "$XDG_CONFIG_HOME/onlineupload/tokens.json" "$work/damaged"
run logout youtube
[ "$status" = 1 ] || fail "damaged store: exit $status"
grep -q 'tokens.json is damaged' "$work/err" || fail "damaged store: $(cat "$work/err")"
cmp -s "$work/damaged" "$XDG_CONFIG_HOME/onlineupload/tokens.json" || fail "the damaged store was rewritten"
echo "usage errors exit 2, a missing file 1, a damaged store is reported and kept"
