#!/bin/sh
# concurrent_login_test.sh CLI - `login dailymotion` and `login youtube` run at once both keep
# their sign-in in the one token store.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox
store="$XDG_CONFIG_HOME/onlineupload/tokens.json"
for round in 1 2 3 4 5; do
  rm -f "$store"
  "$cli" login dailymotion --auto-consent >"$work/dm.out" 2>&1 </dev/null &
  first=$!
  "$cli" login youtube --auto-consent >"$work/yt.out" 2>&1 </dev/null &
  second=$!
  wait "$first" || fail "round $round: login dailymotion failed: $(cat "$work/dm.out")"
  wait "$second" || fail "round $round: login youtube failed: $(cat "$work/yt.out")"
  for service in dailymotion youtube; do
    grep -q "\"$service\"" "$store" || fail "round $round: the $service sign-in was lost: $(cat "$store")"
  done
done
echo "logins at once: both sign-ins kept in 5 rounds"
